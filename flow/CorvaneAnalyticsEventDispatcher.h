// Turns state entries into analytics events, in a fixed order per run: the main menu on a new level,
// then the start of play and of the level, then the level's result. Every event carries the level played,
// counting from 1. It must run after every system that enters a state inside the pipeline (the round
// barrier is the last of them in the game's list), so it stands in a group after the game's own.
#pragma once

#include "engine/ecs/Ecs.h"
#include "flow/States.h"

namespace wh::flow {

class CorvaneAnalyticsEventDispatcher : public ecs::IRunSystem {
public:
    static constexpr const char* MainMenuLoaded = "main_menu_loaded";
    static constexpr const char* GameplayStarted = "gameplay_started";
    static constexpr const char* LevelStarted = "level_started";
    static constexpr const char* LevelCompleted = "level_completed";
    static constexpr const char* LevelFailed = "level_failed";

    void Inject(ecs::Injector& in) override {
        in(_nextLevelEnter)(_gamePlayEnter)(_roundCompletedEnter)(_roundFailedEnter)(_roundRestartedEnter);
    }
    void Run() override;
    std::string Name() const override { return "CorvaneAnalyticsEventDispatcher"; }

private:
    ecs::Filter<ecs::Inc<NextLevelState, StateEnter>> _nextLevelEnter;
    ecs::Filter<ecs::Inc<GamePlayState, StateEnter>> _gamePlayEnter;
    ecs::Filter<ecs::Inc<RoundCompletedState, StateEnter>> _roundCompletedEnter;
    ecs::Filter<ecs::Inc<RoundFailedState, StateEnter>> _roundFailedEnter;
    ecs::Filter<ecs::Inc<RestartRoundState, StateEnter>> _roundRestartedEnter;
};

} // namespace wh::flow
