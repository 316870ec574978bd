#include "flow/CorvaneAnalyticsEventDispatcher.h"

#include "engine/analytics/Analytics.h"
#include "levels/ProgressionInfo.h"

namespace wh::flow {
namespace {

// The level being played, counting from 1 as players do (the progression counts from 0).
int64_t LevelPlayed() {
    return int64_t{levels::ProgressionInfo::CurrentLevel} + 1;
}

void Report(const char* event, int64_t level, std::vector<analytics::Parameter> fields = {}) {
    analytics::Analytics::Send(event, std::move(fields), {{"level", level}});
}

} // namespace

void CorvaneAnalyticsEventDispatcher::Run() {
    if (!_nextLevelEnter.IsEmpty()) Report(MainMenuLoaded, LevelPlayed());
    if (!_gamePlayEnter.IsEmpty()) {
        Report(GameplayStarted, LevelPlayed());
        Report(LevelStarted, LevelPlayed(), {{"level", LevelPlayed()}});
    }
    // The completion's handler, earlier in this run, has already moved the progression on to the next
    // level: the one completed is the number it holds now, counting from 1.
    if (!_roundCompletedEnter.IsEmpty()) Report(LevelCompleted, levels::ProgressionInfo::CurrentLevel);
    // A restart is reported as a failure too, once even when both were entered in one run.
    if (!_roundFailedEnter.IsEmpty() || !_roundRestartedEnter.IsEmpty()) Report(LevelFailed, LevelPlayed());
}

} // namespace wh::flow
