// The button the player taps during the sprint race: each click adds one SprintButtonClickSignal entity.
// It receives the click itself, as the pointer receiver on its button's object.
#pragma once

#include "ui/AUIEntity.h"
#include "ui/WorldRef.h"

namespace wh::hud {

class SprintButton : public uicore::AUIEntity {
public:
    std::string_view TypeName() const override { return "SprintButton"; }
    void Init(ecs::World& world, ecs::Entity screen) override;

    bool ReceivesPointer() const override { return true; }
    void OnPointerClick(const scene::PointerEvent& event) override;
    // A click before Init, or once the world is gone, does nothing.
    void Click();

private:
    uicore::WorldRef _world;
};

} // namespace wh::hud
