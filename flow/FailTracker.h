// Decides that a run is lost: the player ran out of money after having lost some, or another part of the
// game marked it a Loser (a car, the round barrier). The failed state follows TimeBeforeFailedScreen
// seconds after the loss, so the failed screen does not cut the player's round-ended pose short.
#pragma once

#include "app/TimeService.h"
#include "engine/ecs/Ecs.h"
#include "flow/States.h"
#include "game/core/GameConfig.h"
#include "game/core/LevelDataHolder.h"
#include "game/core/SharedComponents.h"

namespace wh::flow {

class FailTracker : public ecs::IRunSystem {
public:
    void Inject(ecs::Injector& in) override {
        in(_failed)(_complited)(_gameplay)(_loser)(_player)(_levelDataHolder)(_timeService)(_world)(_gameConfig);
    }
    void Run() override;
    std::string Name() const override { return "FailTracker"; }

private:
    ecs::Filter<ecs::Inc<RoundFailedState>> _failed;
    ecs::Filter<ecs::Inc<RoundCompletedState>> _complited;
    ecs::Filter<ecs::Inc<GamePlayState>> _gameplay;
    ecs::Filter<ecs::Inc<game::Loser>> _loser;
    ecs::Filter<ecs::Inc<game::PlayerView>> _player;
    game::LevelDataHolder* _levelDataHolder = nullptr;
    app::TimeService* _timeService = nullptr;
    ecs::World* _world = nullptr;
    game::GameConfig* _gameConfig = nullptr;
    // The failed state was entered for the current run; cleared once play is current with no failed state.
    bool _alreadyLoose = false;
};

} // namespace wh::flow
