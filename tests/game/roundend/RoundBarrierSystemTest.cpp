/*
 * Follows a barrier contact from the trigger callback to its outcome. A touch enters the barrier
 * state, and the next run of the group weighs the player's money against the level's: enough opens
 * the barriers and enters play again, too little stops the walkers. The barrier state then
 * lingers, and later runs use it to decide whether the player becomes a loser. So the tests work
 * in steps of touch, run, look, and the number of runs between two checks matters.
 */
#include "game/roundend/RoundBarrierSystem.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/ecs/Ecs.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/spline/Spline.h"
#include "engine/ui/Graphic.h"
#include "flow/StateCleanupSystem.h"
#include "flow/StateFactory.h"
#include "game/core/GameStates.h"
#include "game/roundend/BarrierViewComponent.h"
#include "ui/hud/MoneyCounter.h"

#include <gtest/gtest.h>

#include <vector>

namespace wh::game::roundend {
namespace {

// The barrier check after the state cleanup, as in the game's list, over a player, the crowd, a following
// girl, two barriers and the HUD's money counter. The level holds 100 of money; the config's thresholds
// are 0.3, 0.45, 0.6, 0.6.
class RoundBarrierTest : public ::testing::Test {
protected:
    void SetUp() override {
        holder.HealthOnLevel = 100;
        scene::SceneObject& p = runtime.CreateObject("Player");
        playerAnimator = &p.AddComponent<anim::Animator>();
        playerFollower = &p.AddComponent<spline::SplineFollower>();
        playerFollower->FollowSpeed = 8;
        player = world.NewEntity();
        player.Get<PlayerView>().Animator = playerAnimator;
        player.Get<SplineFollowerRef>().Value = playerFollower;
        crowdFollower = &runtime.CreateObject("Crowd").AddComponent<spline::SplineFollower>();
        crowdFollower->FollowSpeed = 8;
        // The crowd is just a follower on an entity of its own, without a PlayerView, so it stops
        // only if the system goes over the followers and not merely the player's.
        world.Get<SplineFollowerRef>(world.NewEntity()).Value = crowdFollower;
        girlAnimator = &runtime.CreateObject("Girl").AddComponent<anim::Animator>();
        const ecs::Entity girl = world.NewEntity();
        girl.Get<Girl>().Animator = girlAnimator;
        girl.Get<FollowingTag>();
        for (int i = 0; i < 2; ++i) barriers.push_back(MakeBarrier(true));

        scene::SceneObject& hud = runtime.CreateObject("MoneyCounter");
        counter = &hud.AddComponent<hud::MoneyCounter>();
        counter->TextMoney = &runtime.CreateObject("Money", &hud).AddComponent<ui::TextLabel>();
        counter->TextDiamonds = &runtime.CreateObject("Diamonds", &hud).AddComponent<ui::TextLabel>();
        counter->Init(world, ecs::Entity::Null());
        // Starts the counter on money, so that a later switch to the diamonds can be seen.
        counter->ShowMoney();

        // The order carries the tests. The cleanup goes first, so a play state created by the
        // barrier system in the same run does not sweep away the barrier state. StateEnter is
        // dropped last, so an entry is seen for one run and the next cleanup finds nothing new to
        // act on.
        group.Add<flow::StateCleanupSystem>().Add<RoundBarrierSystem>().OneFrame<flow::StateEnter>();
        group.Inject(holder).Inject(config);
        group.Init();
        flow::StateFactory::CreateState<flow::GamePlayState>(world);
        // Uses up the entry of the play state, so a test's first touch is the only entry in its
        // run.
        Run();
    }
    void TearDown() override { group.Destroy(); }
    void Run(int runs = 1) {
        for (int i = 0; i < runs; ++i) group.Run();
    }

    struct Barrier {
        BarrierViewComponent* View;
        anim::Animator* Animator;
        physics::Collider* Trigger;
    };
    // Without an animator the returned Animator is null, and Opened, which dereferences it, must
    // not be called on that barrier.
    Barrier MakeBarrier(bool withAnimator) {
        scene::SceneObject& o = runtime.CreateObject("Barrier");
        Barrier b{&o.AddComponent<BarrierViewComponent>(),
                  withAnimator ? &o.AddComponent<anim::Animator>() : nullptr,
                  &o.AddComponent<physics::BoxCollider>()};
        b.Trigger->SetIsTrigger(true);
        b.View->animator = b.Animator;
        b.View->triggerCollider = b.Trigger;
        // Gives the view its entity and world, which it needs before a contact can enter a state.
        b.View->EntityInit(world.NewEntity(), world, true);
        return b;
    }
    // The player's contact trigger reaches the barrier between two runs.
    void Touch(const Barrier& b) { b.View->OnTriggerBegin({}); }
    template <class... T> int Count() { return ecs::Filter<ecs::Inc<T...>>(world).Count(); }
    bool Opened(const Barrier& b) { return b.Animator->IsTriggerSet(anim::Animator::Hash("Open")); }

    Engine engine;
    scene::Runtime& runtime = scene::Runtime::Install(engine);
    LevelDataHolder holder;
    GameConfig config;
    ecs::World world;
    // Built from the world, so it must stay declared after it; TearDown destroys the group while
    // the world and the injected objects still exist.
    ecs::Systems group{world, "WHGame"};
    ecs::Entity player;
    anim::Animator* playerAnimator = nullptr;
    anim::Animator* girlAnimator = nullptr;
    spline::SplineFollower* playerFollower = nullptr;
    spline::SplineFollower* crowdFollower = nullptr;
    std::vector<Barrier> barriers;
    hud::MoneyCounter* counter = nullptr;
};

// One row of the pass table. Money over OnLevel is the share held against the lowest threshold of
// 0.3: 30 of 100 passes, 29 of 100 does not. With an OnLevel of 0 there is no share to take, so 0
// fails and 5 passes.
struct WealthCase {
    const char* Name;
    int32_t Money, OnLevel;
    bool Passes;
};

TEST_F(RoundBarrierTest, TheBarrierOpensForAWealthLevelOfOneOrMore) {
    const std::vector<WealthCase> cases = {
        {"exactly at the lowest threshold", 30, 100, true},
        {"just below it", 29, 100, false},
        {"nothing of nothing: no wealth level", 0, 0, false},
        {"something of nothing: the top level", 5, 0, true},
        {"all of it", 100, 100, true},
    };
    for (const WealthCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The rows share one world, so whatever the last row left is undone first: its lingering
        // barrier state, a Loser, the set Open triggers and a stopped follower. A Loser left from
        // a failing row would make the next passing row fail.
        ecs::Filter<ecs::Inc<flow::GameState>> states(world);
        for (int i : states) states.GetEntity(i).Destroy();
        world.DelAll<Loser>();
        for (const Barrier& b : barriers) b.Animator->ResetTrigger("Open");
        playerFollower->FollowSpeed = 8;
        holder.CurrentHealth = c.Money;
        holder.HealthOnLevel = c.OnLevel;
        flow::StateFactory::CreateState<flow::GamePlayState>(world);
        Run();
        // This calls the callback directly and not through physics, so the same barrier serves
        // every row although its collider is off after the first.
        Touch(barriers[0]);
        Run();
        EXPECT_EQ(Opened(barriers[0]) && Opened(barriers[1]), c.Passes) << "every barrier opens, or none";
        EXPECT_EQ(playerFollower->FollowSpeed == 0, !c.Passes);
        EXPECT_EQ(Count<flow::GamePlayState>(), c.Passes ? 1 : 0) << "play again, or none";
        EXPECT_EQ(Count<RoundBarrierState>(), 1) << "the barrier state stays either way";
        // The entering run does not make the loser yet; this second one does.
        Run();
        EXPECT_EQ(player.Has<Loser>(), !c.Passes);
    }
}

// Passed: every barrier opens, the counter shows the diamonds, play is entered again beside the lingering
// barrier state and nothing stops; the trigger counts its first contact only.
TEST_F(RoundBarrierTest, PassingOpensEveryBarrierAndShowsTheDiamonds) {
    holder.CurrentHealth = 60;
    Touch(barriers[1]);
    EXPECT_FALSE(barriers[1].Trigger->Enabled()) << "a second contact can never count";
    Run();
    EXPECT_TRUE(Opened(barriers[0]));
    EXPECT_TRUE(Opened(barriers[1]));
    EXPECT_TRUE(counter->TextDiamonds->Object().ActiveSelf());
    EXPECT_FALSE(counter->TextMoney->Object().ActiveSelf());
    EXPECT_EQ(Count<flow::GamePlayState>(), 1) << "the barrier's entry replaced the old play state";
    EXPECT_EQ(Count<RoundBarrierState>(), 1) << "entered after the cleanup, play leaves it standing";
    EXPECT_EQ(playerFollower->FollowSpeed, 8);
    // The barrier state is still there in these runs, and with a share of 0.6 it must not make a
    // loser.
    Run(3);
    EXPECT_FALSE(player.Has<Loser>());

    // Later in the run the money falls to nothing: the lingering barrier state makes the player a loser in
    // that run, with the timer it had.
    holder.CurrentHealth = 0;
    Run();
    ASSERT_TRUE(player.Has<Loser>());
    // A value set by hand, so that a Loser added afresh in the next run would show by its timer.
    player.Get<Loser>().Timer = 0.5f;
    Run();
    EXPECT_EQ(player.Get<Loser>().Timer, 0.5f) << "an existing Loser is left as it is";

    // The second barrier, touched later, checks again.
    holder.CurrentHealth = 60;
    // Taken off by hand, so that the last check tells whether the new entry makes a loser again.
    player.Del<Loser>();
    Touch(barriers[0]);
    Run();
    // The inner parentheses keep the macro from splitting its argument at the comma between the
    // template arguments.
    EXPECT_EQ((Count<RoundBarrierState, flow::StateEnter>()), 0);
    EXPECT_EQ(Count<RoundBarrierState>(), 1);
    EXPECT_EQ(Count<flow::GamePlayState>(), 1);
    EXPECT_FALSE(player.Has<Loser>());
}

// Not passed: every walker stops at once, the player in its round-ended pose, the following girls angry;
// the player is a loser from the next run on, until a failed state stops the check.
TEST_F(RoundBarrierTest, NotPassingStopsTheRunAtTheBarrier) {
    // A share of 0.1, below the lowest threshold.
    holder.CurrentHealth = 10;
    Touch(barriers[0]);
    Run();
    EXPECT_EQ(playerFollower->FollowSpeed, 0);
    EXPECT_EQ(crowdFollower->FollowSpeed, 0);
    EXPECT_FALSE(playerAnimator->GetBool("Walk"));
    EXPECT_TRUE(playerAnimator->GetBool("RoundEnded"));
    EXPECT_FALSE(girlAnimator->GetBool("walk"));
    EXPECT_TRUE(girlAnimator->GetBool("angry"));
    EXPECT_FALSE(Opened(barriers[0]));
    EXPECT_FALSE(player.Has<Loser>()) << "the entering run only stops the walkers";
    EXPECT_TRUE(counter->TextMoney->Object().ActiveSelf());
    Run();
    ASSERT_TRUE(player.Has<Loser>());

    // Removed first, so that only a new check could bring it back.
    player.Del<Loser>();
    flow::StateFactory::CreateState<flow::RoundFailedState>(world);
    Run(2);
    EXPECT_FALSE(player.Has<Loser>()) << "a failed round is not checked again";
}

TEST_F(RoundBarrierTest, ABarrierWithoutAnAnimatorStillLetsThePlayerThrough) {
    // This barrier is not in the barriers list, yet touching it must open those in the list too.
    const Barrier bare = MakeBarrier(false);
    holder.CurrentHealth = 60;
    Touch(bare);
    Run();
    EXPECT_EQ(Count<flow::GamePlayState>(), 1);
    EXPECT_EQ(playerFollower->FollowSpeed, 8);
    EXPECT_TRUE(Opened(barriers[0]));
}

// The view here gets no EntityInit, so it has no world to enter a state in, and the contact must
// pass without effect.
TEST_F(RoundBarrierTest, ABarrierNeverSpawnedEntersNoState) {
    scene::SceneObject& o = runtime.CreateObject("Loose");
    auto& view = o.AddComponent<BarrierViewComponent>();
    view.OnTriggerBegin({});
    EXPECT_EQ(Count<RoundBarrierState>(), 0);
}

} // namespace
} // namespace wh::game::roundend
