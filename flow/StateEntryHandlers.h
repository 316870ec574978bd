// Handlers that give entering a state its effect, each acting in the run the state is entered.
#pragma once

#include "engine/ecs/Ecs.h"
#include "flow/States.h"
#include "levels/LevelComponents.h"

namespace wh::flow {

// Restarting prepares the same level again: enters NextLevelState and drops the restart state at once.
class OnRestartRoundEnter : public ecs::IRunSystem {
public:
    void Inject(ecs::Injector& in) override { in(_signal)(_world); }
    void Run() override;
    std::string Name() const override { return "OnRestartRoundEnter"; }

private:
    ecs::Filter<ecs::Inc<RestartRoundState, StateEnter>> _signal;
    ecs::World* _world = nullptr;
};

// Entering NextLevelState asks the level spawner for the level with the current number.
class OnNextLevelEnter : public ecs::IRunSystem {
public:
    void Inject(ecs::Injector& in) override { in(_signal)(_levelSpawned)(_nextLevel)(_world); }
    void Run() override;
    std::string Name() const override { return "OnNextLevelEnter"; }

private:
    ecs::Filter<ecs::Inc<NextLevelState, StateEnter>> _signal;
    ecs::Filter<ecs::Inc<levels::LevelSpawnedSignal>> _levelSpawned;
    ecs::Filter<ecs::Inc<NextLevelState>> _nextLevel;
    ecs::World* _world = nullptr;
};

} // namespace wh::flow
