// The tap-to-start button, covering its screen: the level starts when the pointer goes down on it, not on
// release. A second press before the run has started, or one during the screen's hide fade, does nothing
// (StateButtonGuard.h).
#pragma once

#include "ui/AUIEntity.h"
#include "ui/WorldRef.h"

namespace wh::hud {

class TTSButton : public uicore::AUIEntity {
public:
    std::string_view TypeName() const override { return "TTSButton"; }
    void Init(ecs::World& world, ecs::Entity screen) override;
    bool ReceivesPointer() const override { return true; }
    void OnPointerDown(const scene::PointerEvent& event) override;

private:
    uicore::WorldRef _world; // run time; null before Init or once the world ended
    ecs::Entity _screen;     // run time: the screen's entity
};

} // namespace wh::hud
