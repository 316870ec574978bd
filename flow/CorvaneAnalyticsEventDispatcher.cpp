#include "flow/CorvaneAnalyticsEventDispatcher.h"

#include "engine/analytics/Analytics.h"
#include "levels/ProgressionInfo.h"

namespace wh::flow {
namespace {

void Report(const char* event, std::vector<analytics::Parameter> fields = {}) {
    // Players count levels from 1; the progression counts from 0.
    const int64_t level = int64_t{levels::ProgressionInfo::CurrentLevel} + 1;
    analytics::Analytics::Send(event, std::move(fields), {{"level", level}});
}

} // namespace

void CorvaneAnalyticsEventDispatcher::Run() {
    if (!_nextLevelEnter.IsEmpty()) Report(MainMenuLoaded);
    if (!_gamePlayEnter.IsEmpty()) {
        Report(GameplayStarted);
        Report(LevelStarted, {{"level", int64_t{levels::ProgressionInfo::CurrentLevel} + 1}});
    }
    if (!_roundCompletedEnter.IsEmpty()) Report(LevelCompleted);
    // A restart is reported as a failure too, once even when both were entered in one run.
    if (!_roundFailedEnter.IsEmpty() || !_roundRestartedEnter.IsEmpty()) Report(LevelFailed);
}

} // namespace wh::flow
