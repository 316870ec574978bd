// Starts play on a press once the level has spawned: the stand-in for the tap-to-start screen, whose button
// will enter the play state itself; this system then goes. It sits right after GameInit, so the run in which
// play is entered already walks and steers.
#pragma once

#include "engine/ecs/Ecs.h"
#include "flow/States.h"
#include "game/run/InputComponents.h"
#include "levels/LevelComponents.h"

namespace wh::game::run {

class PressToPlaySystem : public ecs::IRunSystem {
public:
    void Inject(ecs::Injector& in) override { in(_nextLevelEntered)(_nextLevel)(_spawned)(_presses)(_world); }
    void Run() override;
    std::string Name() const override { return "PressToPlaySystem"; }

private:
    ecs::Filter<ecs::Inc<flow::NextLevelState, flow::StateEnter>> _nextLevelEntered;
    ecs::Filter<ecs::Inc<flow::NextLevelState>> _nextLevel;
    ecs::Filter<ecs::Inc<levels::LevelSpawnedSignal>> _spawned;
    ecs::Filter<ecs::Inc<OnScreenTapDown>> _presses;
    ecs::World* _world = nullptr;
    // The level asked for in the current NextLevelState has spawned and waits for its press.
    bool _levelWaiting = false;
};

} // namespace wh::game::run
