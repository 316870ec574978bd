// Handlers that give entering a state its effect, each acting in the run the state is entered.
#pragma once

#include "engine/ecs/Ecs.h"
#include "flow/States.h"
#include "levels/LevelComponents.h"
#include "services/WalletsFacade.h"

#include <cstdint>

namespace wh::flow {

// The screens the handlers request, on the game's main screen layer. They are the values of the HUD's
// MainScreens and Layers, which live above this layer (a HUD test holds them equal).
struct HandlerScreens {
    static constexpr int32_t MainLayer = 0;
    static constexpr int32_t TapToStart = 0;
    static constexpr int32_t GamePlay = 1;
};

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

// Entering NextLevelState asks the level spawner for the level with the current number, clears the
// round's reward and hides the main layer's screens; the tap-to-start screen is requested in the run in
// which the level is announced while the game still waits in NextLevelState.
class OnNextLevelEnter : public ecs::IRunSystem {
public:
    void Inject(ecs::Injector& in) override { in(_signal)(_levelSpawned)(_nextLevel)(_world)(_wallets); }
    void Run() override;
    std::string Name() const override { return "OnNextLevelEnter"; }

private:
    ecs::Filter<ecs::Inc<NextLevelState, StateEnter>> _signal;
    ecs::Filter<ecs::Inc<levels::LevelSpawnedSignal>> _levelSpawned;
    ecs::Filter<ecs::Inc<NextLevelState>> _nextLevel;
    ecs::World* _world = nullptr;
    services::WalletsFacade* _wallets = nullptr;
};

// Entering GamePlayState requests the game screen (the HUD). It stands before RoundBarrierSystem, so the
// barrier's return to play requests nothing.
class OnGamePlayStateEnter : public ecs::IRunSystem {
public:
    void Inject(ecs::Injector& in) override { in(_signal)(_world); }
    void Run() override;
    std::string Name() const override { return "OnGamePlayStateEnter"; }

private:
    ecs::Filter<ecs::Inc<GamePlayState, StateEnter>> _signal;
    ecs::World* _world = nullptr;
};

} // namespace wh::flow
