/*
 * Drives the dispatcher with hand-made state entities and compares everything it sent, as one
 * ordered list of strings. Each test creates states, runs the systems group and reads the result
 * back through Reported(). The sent events and the current level are static and outlive a test, so
 * both are set before the first run.
 */
#include "flow/CorvaneAnalyticsEventDispatcher.h"
#include "engine/analytics/Analytics.h"
#include "engine/ecs/Ecs.h"
#include "flow/AnalyticsProvider.h"
#include "flow/StateCleanupSystem.h"
#include "flow/StateFactory.h"
#include "levels/ProgressionInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wh::flow {
namespace {

// "event@level", with the level-started event's own field after a colon.
std::vector<std::string> Reported() {
    std::vector<std::string> out;
    for (const analytics::Event& e : analytics::Analytics::Sent()) {
        std::string line = e.Name;
        // std::get throws if a level is held as anything but int64_t, so a changed parameter type
        // fails the test instead of dropping the suffix.
        for (const analytics::Parameter& p : e.Context)
            if (p.Name == "level") line += "@" + std::to_string(std::get<int64_t>(p.Val));
        if (const analytics::Value* level = e.Find("level"))
            line += ":" + std::to_string(std::get<int64_t>(*level));
        out.push_back(line);
    }
    return out;
}

TEST(AnalyticsProviderTest, GivesTheDispatcherInAGroupOfItsOwn) {
    ecs::World world;
    ecs::Systems end(world), main(world);
    AnalyticsProvider provider;
    analytics::Analytics::ClearSent();
    levels::ProgressionInfo::CurrentLevel = 0;
    std::unique_ptr<ecs::Systems> group = provider.GetSystems(world, end, main);
    EXPECT_EQ(group->Name(), "Analytics");
    group->Init();
    StateFactory::CreateState<NextLevelState>(world);
    group->Run();
    EXPECT_EQ(Reported(), std::vector<std::string>{"main_menu_loaded@1"});
    group->Destroy();
}

// A level played twice: failed, restarted, completed, then the next level begins. Level numbers count
// from 1; failure and restart in one run give one failure.
TEST(CorvaneAnalyticsEventDispatcher, ReportsEntriesInOrderWithLevelsFromOne) {
    analytics::Analytics::ClearSent();
    levels::ProgressionInfo::CurrentLevel = 2;
    ecs::World world;
    ecs::Systems group(world);
    // The dispatcher comes before the one-frame removal of StateEnter, so it sees each entry once;
    // behind it, it would find none.
    group.Add<CorvaneAnalyticsEventDispatcher>().Add<StateCleanupSystem>().OneFrame<StateEnter>();
    group.Init();

    StateFactory::CreateState<NextLevelState>(world);
    group.Run();
    group.Run(); // nothing entered: nothing reported
    StateFactory::CreateState<GamePlayState>(world);
    group.Run();
    StateFactory::CreateState<RoundFailedState>(world);
    StateFactory::CreateState<RestartRoundState>(world);
    group.Run();
    // Both entries fall in one run and are reported in the order of creation, menu before
    // gameplay.
    StateFactory::CreateState<NextLevelState>(world);
    StateFactory::CreateState<GamePlayState>(world);
    group.Run();
    StateFactory::CreateState<RoundCompletedState>(world);
    levels::ProgressionInfo::CurrentLevel = 3; // as completion, earlier in the same run, advances it
    group.Run();
    // A restart with no failed state beside it also counts as a failure. The level is now 3, hence
    // level_failed@4, while the completion before it, sent with the same value, still names the
    // finished level: level_completed@3.
    StateFactory::CreateState<RestartRoundState>(world);
    group.Run();
    EXPECT_EQ(Reported(),
              (std::vector<std::string>{"main_menu_loaded@3", "gameplay_started@3", "level_started@3:3",
                                        "level_failed@3", "main_menu_loaded@3", "gameplay_started@3",
                                        "level_started@3:3", "level_completed@3", "level_failed@4"}));
    group.Destroy();
}

} // namespace
} // namespace wh::flow
