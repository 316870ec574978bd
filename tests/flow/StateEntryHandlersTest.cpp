/*
 * Tests the handlers that react to a state being entered, judging them by the request components
 * they leave in the world. A test creates a state and calls Run, which executes the pipeline,
 * copies the requests into plain values and then deletes them. Screen requests are returned, while
 * the update count and the spawn requests go into fields that the next Run overwrites. Each result
 * therefore describes a single run.
 */
#include "flow/StateEntryHandlers.h"
#include "engine/ecs/Ecs.h"
#include "engine/prefs/Prefs.h"
#include "flow/StateCleanupSystem.h"
#include "flow/StateFactory.h"
#include "levels/ProgressionInfo.h"
#include "services/WalletsFacade.h"
#include "ui/ScreenComponents.h"

#include <gtest/gtest.h>

#include <vector>

namespace wh::flow {
namespace {

// The handlers in their places of the game's list (cleanup 19, next level 21, play 22), with the wallets
// injected as the currency provider does; the run's one-frame kinds go at the end of each run.
class StateEntryHandlersTest : public ::testing::Test {
protected:
    StateEntryHandlersTest() : wallets(services::WalletsFacade::NamedWallets) {
        prefs::Prefs::SetStore(store);
        // A non-zero level, so that the 4 expected in the spawn request can be told from a
        // default.
        levels::ProgressionInfo::CurrentLevel = 4;
        systems.Add<StateCleanupSystem>().Add<OnNextLevelEnter>().Add<OnGamePlayStateEnter>();
        systems.Inject(wallets);
        systems.Init();
    }
    ~StateEntryHandlersTest() override {
        // The systems are destroyed while the wallets and the world they work on still exist. The
        // level number is static and would otherwise carry over into the next test.
        systems.Destroy();
        levels::ProgressionInfo::CurrentLevel = 0;
        prefs::Prefs::ResetStore();
    }
    // The screen requests of the run, as (layer, id); they are taken away as the switch system would.
    std::vector<std::pair<int32_t, int32_t>> Run() {
        systems.Run();
        std::vector<std::pair<int32_t, int32_t>> requests;
        auto filter = world.GetFilter<ecs::Inc<uicore::ShowScreenTag>>();
        for (int i : filter) requests.emplace_back(filter.Get1(i).Layer, filter.Get1(i).ID);
        // Counted before the deletions below, which would leave nothing to count.
        uiUpdates = static_cast<int>(world.CountOf<uicore::UIUpdate>());
        spawnRequests.clear();
        auto spawn = world.GetFilter<ecs::Inc<levels::SpawnLevelSignal>>();
        for (int i : spawn) spawnRequests.push_back(spawn.Get1(i).LevelID);
        world.DelAll<uicore::ShowScreenTag>();
        world.DelAll<uicore::UIUpdate>();
        world.DelAll<levels::SpawnLevelSignal>();
        world.DelAll<levels::LevelSpawnedSignal>();
        // No OneFrame is registered in this pipeline, so the mark is removed by hand; if it
        // stayed, the handlers would take the next Run for another entry.
        world.DelAll<StateEnter>();
        return requests;
    }
    // Plays the part of a level announcing itself. The signal is seen by the next Run and deleted
    // at its end.
    void Spawned() { world.Get<levels::LevelSpawnedSignal>(world.NewEntity()); }

    using Requests = std::vector<std::pair<int32_t, int32_t>>;
    prefs::MemoryStore store;
    ecs::World world;
    ecs::Systems systems{world, "WHGame"};
    services::WalletsFacade wallets;
    int uiUpdates = 0;
    std::vector<int32_t> spawnRequests;
};

TEST_F(StateEntryHandlersTest, EnteringNextLevelAsksForTheLevelClearsTheRewardAndHidesTheMainLayer) {
    // Starts above zero so that the 0 checked below proves the reward was cleared.
    wallets.RoundReward().SetAmount(70);
    StateFactory::CreateState<NextLevelState>(world);
    EXPECT_EQ(Run(), (Requests{{0, uicore::NoScreenID}}));
    EXPECT_EQ(spawnRequests, std::vector<int32_t>{4});
    EXPECT_EQ(wallets.RoundReward().Amount(), 0);
    EXPECT_EQ(uiUpdates, 1);
    // The state entity is still there, but without its mark, so the handler stays quiet.
    EXPECT_EQ(Run(), Requests{}) << "once per entry";
    EXPECT_TRUE(spawnRequests.empty());
}

TEST_F(StateEntryHandlersTest, TapToStartIsRequestedWhenTheLevelIsAnnouncedWhileTheNextLevelWaits) {
    StateFactory::CreateState<NextLevelState>(world);
    // Uses up the entry's own request, so that the runs after it show only what the announcement
    // causes.
    Run();
    EXPECT_EQ(Run(), Requests{}) << "not before the level announces itself";
    Spawned();
    EXPECT_EQ(Run(), (Requests{{0, HandlerScreens::TapToStart}}));

    // A level announced in play (no next-level state) requests nothing.
    StateFactory::CreateState<GamePlayState>(world);
    // The cleanup stands first in the list and removes the older next-level state in this run, so
    // the announcement that follows finds none waiting.
    EXPECT_EQ(Run(), (Requests{{0, HandlerScreens::GamePlay}}));
    Spawned();
    EXPECT_EQ(Run(), Requests{});
}

TEST_F(StateEntryHandlersTest, EnteringPlayRequestsTheGameScreenOncePerEntry) {
    StateFactory::CreateState<GamePlayState>(world);
    EXPECT_EQ(Run(), (Requests{{0, HandlerScreens::GamePlay}}));
    EXPECT_EQ(Run(), Requests{});
}

} // namespace
} // namespace wh::flow
