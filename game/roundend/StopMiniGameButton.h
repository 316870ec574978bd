// A screen extension for the mini-game's stop button: a press announces StopArrowSignal to the world.
#pragma once

#include "ui/AUIEntity.h"
#include "ui/WorldRef.h"

namespace wh::game::roundend {

class StopMiniGameButton : public uicore::AUIEntity {
public:
    std::string_view TypeName() const override { return "StopMiniGameButton"; }
    void Init(ecs::World& world, ecs::Entity screen) override;
    // For a button binding; does nothing before Init or after the world ended.
    void StopMiniGame();

private:
    uicore::WorldRef _world;
};

} // namespace wh::game::roundend
