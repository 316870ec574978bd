/*
 * Checks how state entities are created, replaced and noticed, by running small pipelines over a
 * real ECS world. A test creates states between runs or queues their creation inside one, then
 * looks at which entities are alive and what the probes recorded. The StateEnter mark lasts until
 * the OneFrame step at the end of a run, so what a system sees depends on whether it stands before
 * or after the creator. The cleanup acts on the same mark: when it meets a marked state, the
 * unmarked ones go.
 */
#include "game/core/GameStates.h"
#include "engine/ecs/Ecs.h"
#include "engine/prefs/Prefs.h"
#include "flow/GameInit.h"
#include "flow/StateCleanupSystem.h"
#include "flow/StateFactory.h"
#include "levels/ProgressionInfo.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace wh::flow {
namespace {

// A run system whose body is given by the test.
class Step : public ecs::IRunSystem {
public:
    explicit Step(std::function<void(ecs::World&)> body) : _body(std::move(body)) {}
    void Inject(ecs::Injector& in) override { in(_world); }
    void Run() override { _body(*_world); }

private:
    std::function<void(ecs::World&)> _body;
    // Null until Inject fills it, and Run dereferences it unchecked, so injection has to come
    // before the first Run.
    ecs::World* _world = nullptr;
};

// Records, per run, whether the state T was seen just entered.
template <class T> class EnterProbe : public ecs::IRunSystem {
public:
    explicit EnterProbe(std::vector<int>& seen) : _seen(&seen) {}
    void Inject(ecs::Injector& in) override { in(_entered); }
    // Stores a count, not a flag: 0 means no entry was visible at this place in the list, and 2
    // would mean two T states entered together.
    void Run() override { _seen->push_back(_entered.Count()); }

private:
    ecs::Filter<ecs::Inc<T, StateEnter>> _entered;
    // Borrowed from the test, which must keep the vector alive for as long as the systems run.
    std::vector<int>* _seen;
};

TEST(StateFactory, NewStateCarriesItsTagGameStateAndStateEnter) {
    ecs::World world;
    ecs::Entity e = StateFactory::CreateState<GamePlayState>(world);
    EXPECT_TRUE(e.Has<GamePlayState>());
    EXPECT_TRUE(e.Has<GameState>());
    EXPECT_TRUE(e.Has<StateEnter>());
    EXPECT_FALSE(e.Has<NextLevelState>());
    // One entity in the world shows that the tags sit together on it instead of being spread over
    // several.
    EXPECT_EQ(world.EntityCount(), 1u);
}

TEST(GameInit, LoadsTheLevelNumberAndEntersNextLevelBeforeTheFirstRun) {
    prefs::MemoryStore store;
    prefs::Prefs::SetStore(store);
    store.SetInt("ls_current_level", 3);
    // Differs from the stored 3, so the value checked after Init can only have come from the
    // store.
    levels::ProgressionInfo::CurrentLevel = 0;
    ecs::World world;
    ecs::Systems systems(world, "WHGame");
    std::vector<int> seen;
    systems.Add<GameInit>().Add<EnterProbe<NextLevelState>>(seen).OneFrame<StateEnter>();
    systems.Init();
    EXPECT_EQ(levels::ProgressionInfo::CurrentLevel, 3);
    EXPECT_EQ(world.EntityCount(), 1u);
    systems.Run();
    systems.Run();
    EXPECT_EQ(seen, (std::vector<int>{1, 0}));
    EXPECT_EQ(world.EntityCount(), 1u) << "the state entity outlives its StateEnter";
    systems.Destroy();
    prefs::Prefs::ResetStore();
}

// A pipeline laid out like the game's: systems before the cleanup, the cleanup, systems after it, and the
// end-of-run removal of StateEnter.
class StateLifetimeTest : public ::testing::Test {
protected:
    void Build() {
        // The lambda reads the member list when it runs, so a test may queue actions after Build.
        systems.Add<Step>([this](ecs::World& w) { RunActions(before, w); });
        systems.Add<EnterProbe<GamePlayState>>(gamePlaySeenBefore);
        systems.Add<StateCleanupSystem>();
        systems.Add<Step>([this](ecs::World& w) { RunActions(after, w); });
        systems.Add<EnterProbe<GamePlayState>>(gamePlaySeenAfter);
        systems.OneFrame<StateEnter>();
        systems.Init();
    }
    void TearDown() override { systems.Destroy(); }
    static void RunActions(std::vector<std::function<void(ecs::World&)>>& actions, ecs::World& w) {
        // Clearing after the loop makes each queued action happen in one run only. An action must
        // not push to the list it is running from, since growing the vector would invalidate this
        // loop.
        for (auto& a : actions) a(w);
        actions.clear();
    }

    ecs::World world;
    // Declared after the world it refers to, so it is built later and destroyed earlier.
    ecs::Systems systems{world, "WHGame"};
    std::vector<std::function<void(ecs::World&)>> before, after;
    std::vector<int> gamePlaySeenBefore, gamePlaySeenAfter;
};

TEST_F(StateLifetimeTest, TwoStatesEnteredBeforeTheCleanupBothSurviveUntilALaterEntry) {
    Build();
    ecs::Entity old = StateFactory::CreateState<NextLevelState>(world);
    // This run strips the mark from `old`, which makes it an older state by the time the next two
    // enter.
    systems.Run();
    ecs::Entity a, b;
    // Both states are created ahead of the cleanup in the same run, so both are marked when it
    // looks and neither displaces the other.
    before.push_back([&](ecs::World& w) {
        a = StateFactory::CreateState<GamePlayState>(w);
        b = StateFactory::CreateState<game::RoundBarrierState>(w);
    });
    systems.Run();
    EXPECT_FALSE(old.IsAlive());
    EXPECT_TRUE(a.IsAlive());
    EXPECT_TRUE(b.IsAlive());
    EXPECT_EQ(gamePlaySeenAfter.back(), 1) << "its handler saw the entry";
    systems.Run();
    EXPECT_TRUE(a.IsAlive());
    EXPECT_TRUE(b.IsAlive());
    ecs::Entity c = StateFactory::CreateState<RoundFailedState>(world);
    systems.Run();
    EXPECT_FALSE(a.IsAlive());
    EXPECT_FALSE(b.IsAlive());
    EXPECT_TRUE(c.IsAlive());
    EXPECT_FALSE(c.Has<StateEnter>());
}

TEST_F(StateLifetimeTest, StateEnteredBetweenRunsReplacesEveryAccumulatedState) {
    Build();
    std::vector<ecs::Entity> accumulated;
    // States entered after the cleanup pile up.
    for (int i = 0; i < 4; ++i) {
        // OneFrame strips the mark before the next run reaches the cleanup, so none of these four
        // entries is ever noticed there.
        after.push_back(
            [&](ecs::World& w) { accumulated.push_back(StateFactory::CreateState<GamePlayState>(w)); });
        systems.Run();
    }
    for (const ecs::Entity& e : accumulated) EXPECT_TRUE(e.IsAlive());
    ecs::Entity pressed = StateFactory::CreateState<RestartRoundState>(world); // a button, between runs
    systems.Run();
    for (const ecs::Entity& e : accumulated) EXPECT_FALSE(e.IsAlive());
    EXPECT_TRUE(pressed.IsAlive());
    EXPECT_EQ(world.EntityCount(), 1u);
}

TEST_F(StateLifetimeTest, StateEnteredAfterTheCleanupLeavesTheOlderOneInPlace) {
    Build();
    ecs::Entity barrier = StateFactory::CreateState<game::RoundBarrierState>(world);
    systems.Run();
    ecs::Entity play;
    after.push_back([&](ecs::World& w) { play = StateFactory::CreateState<GamePlayState>(w); });
    systems.Run();
    // Extra runs show that the overlap is stable and the older state is not merely removed late.
    for (int i = 0; i < 3; ++i) systems.Run();
    EXPECT_TRUE(barrier.IsAlive()) << "nothing was entered in a way the cleanup sees";
    EXPECT_TRUE(play.IsAlive());
    ecs::Entity failed = StateFactory::CreateState<RoundFailedState>(world);
    systems.Run();
    EXPECT_FALSE(barrier.IsAlive());
    EXPECT_FALSE(play.IsAlive());
    EXPECT_TRUE(failed.IsAlive());
}

TEST_F(StateLifetimeTest, HandlerBeforeTheCreatorNeverSeesTheEntry) {
    Build();
    after.push_back([](ecs::World& w) { StateFactory::CreateState<GamePlayState>(w); });
    systems.Run();
    systems.Run();
    // In the first run the early probe comes before the creation and the late one after it, giving
    // 0 and 1. The mark is gone by the second run, so both record 0.
    EXPECT_EQ(gamePlaySeenBefore, (std::vector<int>{0, 0}));
    EXPECT_EQ(gamePlaySeenAfter, (std::vector<int>{1, 0}));
}

} // namespace
} // namespace wh::flow
