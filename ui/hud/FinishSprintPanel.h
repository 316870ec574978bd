// The HUD's sprint panel: the speed bar and the sprint controls of the finish race, with tutorial hints on
// the first levels and the fade played while the winners are moved to the pedestal.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/scene/Handle.h"
#include "engine/ui/Button.h"
#include "ui/AUIEntity.h"

#include <vector>

namespace wh::hud {

class FinishSprintPanel : public uicore::AUIEntity {
public:
    // The tutorial objects show on levels 0 to this one.
    static constexpr int32_t LastTutorialLevel = 2;

    std::string_view TypeName() const override { return "FinishSprintPanel"; }
    // Registers the panel (an entity with its FinishSprintPanelViewRef) and hides it.
    void Init(ecs::World& world, ecs::Entity screen) override;

    // Showing also empties the bar and shows the sprint controls.
    void SetActive(bool value);
    void SetSpeed(float value); // normalised, 0 to 1
    void ShowSprintUI();
    void HideSprintUI();
    void FadeIn();
    void FadeOut();

    scene::Ref<ui::Slider> Slider;
    scene::Ref<anim::Animator> FadeAnimator; // driven by the boolean "FadeIn"
    std::vector<scene::ObjectRef> SprintUI;
    std::vector<scene::ObjectRef> Tutorial;
};

} // namespace wh::hud
