/*
 * Shows and hides the sprint controls and drives the fade flag. Init publishes the panel on a
 * fresh entity and hides its object; SetActive(true) then resets the bar and brings up the
 * controls. FadeIn raises the flag and takes the controls away, while FadeOut only lowers the
 * flag, so the controls stay hidden until ShowSprintUI runs again.
 */
#include "ui/hud/FinishSprintPanel.h"

#include "engine/scene/SceneObject.h"
#include "levels/ProgressionInfo.h"
#include "ui/hud/HudViewRefs.h"

namespace wh::hud {
namespace {

void SetAllActive(const std::vector<scene::ObjectRef>& objects, bool active) {
    for (const scene::ObjectRef& ref : objects)
        if (scene::SceneObject* o = ref.Get()) o->SetActive(active);
}

// Hashed once, on the first call; both fades then reuse the value.
uint32_t FadeInHash() {
    static const uint32_t hash = anim::Animator::Hash("FadeIn");
    return hash;
}

} // namespace

void FinishSprintPanel::Init(ecs::World& world, ecs::Entity) {
    ecs::Entity e = world.NewEntity();
    world.Get<FinishSprintPanelViewRef>(e).Value = this;
    Object().SetActive(false);
}

void FinishSprintPanel::SetActive(bool value) {
    Object().SetActive(value);
    if (!value) return;
    SetSpeed(0);
    ShowSprintUI();
}

void FinishSprintPanel::SetSpeed(float value) {
    if (ui::Slider* slider = Slider.Get()) slider->SetValueWithoutNotify(value);
}

void FinishSprintPanel::ShowSprintUI() {
    SetAllActive(SprintUI, true);
    // Levels count from 0, so a limit of 2 gives hints on three levels: 0, 1 and 2. Later levels
    // leave the hints as they are.
    if (levels::ProgressionInfo::CurrentLevel <= LastTutorialLevel) SetAllActive(Tutorial, true);
}

void FinishSprintPanel::HideSprintUI() {
    SetAllActive(SprintUI, false);
    // Not tied to the level, so hints shown earlier go away with the controls.
    SetAllActive(Tutorial, false);
}

void FinishSprintPanel::FadeIn() {
    if (anim::Animator* animator = FadeAnimator.Get()) animator->SetBool(FadeInHash(), true);
    HideSprintUI();
}

void FinishSprintPanel::FadeOut() {
    if (anim::Animator* animator = FadeAnimator.Get()) animator->SetBool(FadeInHash(), false);
}

} // namespace wh::hud
