// The round's end in the shipped game, from the init scene through the real pipeline: losing all money, a
// car, the barrier (stopped or passed), completion, and the buttons that follow (restart, next level), with
// the analytics events they give.
#include "GameTestSupport.h"

#include "engine/analytics/Analytics.h"
#include "engine/core/Log.h"
#include "flow/ScreenRequest.h"
#include "flow/StateFactory.h"
#include "flow/States.h"
#include "game/core/EntityComponents.h"
#include "game/core/GameStates.h"
#include "game/core/LevelDataHolder.h"
#include "game/core/RunComponents.h"
#include "game/core/SharedComponents.h"
#include "game/core/ViewComponents.h"
#include "game/roundend/BarrierViewComponent.h"
#include "levels/LevelComponents.h"
#include "look/HingeRig.h"
#include "tests/support/AllocationCounter.h"
#include "ui/ScreenComponents.h"
#include "ui/hud/MainScreens.h"
#include "ui/hud/MoneyCounter.h"

#include <string>
#include <vector>

namespace wh::game {
namespace {

// The screens the round's end asks for are the game's own.
static_assert(flow::MainLayerId == hud::LayerId(hud::Layers::MainLayer));
static_assert(flow::RoundCompletedScreenId == hud::ScreenId(hud::MainScreens::RoundCompleted));
static_assert(flow::RoundFailedScreenId == hud::ScreenId(hud::MainScreens::RoundFailed));

class RoundEndTest : public testing::GameFixture {
protected:
    static constexpr float FailDelay = 1.5f; // the shipped TimeBeforeFailedScreen

    void SetUp() override {
        GameFixture::SetUp();
        Engine::CurrentService<input::Input>().SetScreenSize({1000, 500});
        analytics::Analytics::ClearSent();
    }
    template <class... T> int Count() { return ecs::Filter<ecs::Inc<T...>>(*World()).Count(); }
    template <class F> bool FramesUntil(F done, int limit = 1200) {
        for (int i = 0; i < limit && !done(); ++i) Frame();
        return done();
    }
    LevelDataHolder& Holder() { return *Startup()->MainSystems()->FindInjectedInTree<LevelDataHolder>(); }
    ecs::Entity Player() {
        ecs::Filter<ecs::Inc<PlayerView>> f(*World());
        return f.IsEmpty() ? ecs::Entity::Null() : f.GetEntity(0);
    }
    float PlayerZ() { return Player().Get<UnityView>().Transform->Position().z; }
    spline::SplineFollower& PlayerFollower() { return *Player().Get<SplineFollowerRef>().Value.Get(); }
    // A tap on the middle of the screen, as on the tap-to-start screen.
    void Tap() {
        auto& input = Engine::CurrentService<input::Input>();
        input.PushPointer(input::PointerAction::Down, {500, 150});
        Frame();
        input.PushPointer(input::PointerAction::Up, {500, 150});
        Frame();
    }
    // From wherever the flow stands, until the level is ready and a tap has started play.
    void PlayLevel() {
        ASSERT_TRUE(FramesUntil([&] { return World() && Count<levels::LevelSpawnedSignal>() > 0; }));
        for (int i = 0; i < 30 && Count<flow::GamePlayState>() == 0; ++i) Tap();
        ASSERT_EQ(Count<flow::GamePlayState>(), 1);
    }
    void StartGame(int level) {
        store.SetInt("ls_current_level", level);
        ASSERT_TRUE(Engine::CurrentService<scene::SceneManager>().LoadSceneNow(0));
        PlayLevel();
    }
    // Puts the walkers at the point of the road where z is `z` (the road runs along +z).
    void PlaceOnRoad(float z) {
        ecs::Filter<ecs::Inc<RoadView>> roads(*World());
        const spline::SplinePath& road = *roads.Get1(0).Spline.Get();
        float lo = 0, hi = 1;
        for (int i = 0; i < 40; ++i) {
            const float mid = (lo + hi) / 2;
            (road.EvaluateFrame(mid).Position.z < z ? lo : hi) = mid;
        }
        ecs::Filter<ecs::Inc<SplineFollowerRef>> walkers(*World());
        for (int i : walkers) walkers.Get1(i).Value->SetCurrentPosition(lo);
        Frame();
    }
    // A money change as a pickup's contact makes it.
    void Pickup(int32_t value) { World()->Get<HealthCollisionSignal>(World()->NewEntity()).Value = value; }
    void SetMoney(int32_t money) { Pickup(money - Holder().CurrentHealth); }
    // The screen was asked for: shown where the game has it, otherwise its request was refused by name.
    bool Requested(int32_t id) {
        ecs::Filter<ecs::Inc<uicore::UIScreen>> screens(*World());
        for (int i : screens)
            if (screens.Get1(i).ID == id && screens.Get1(i).Active) return true;
        return log.Contains("layer 0, id " + std::to_string(id) + " in ScreensCollection");
    }
    std::vector<std::string> Events() {
        std::vector<std::string> out;
        for (const analytics::Event& e : analytics::Analytics::Sent())
            out.push_back(e.Name + "@" + std::to_string(std::get<int64_t>(e.Context.at(0).Val)));
        return out;
    }
    std::string Requested() {
        ecs::Filter<ecs::Inc<levels::AddressableLevelAsset>> f(*World());
        return f.IsEmpty() ? std::string() : f.Get1(f.Count() - 1).TargetAddres;
    }

    LogCapture log;
};

// Out of money after a loss: the player stops in its round-ended pose at once, the failed state and its
// screen follow TimeBeforeFailedScreen later; the restart button then prepares the same level again.
TEST_F(RoundEndTest, LosingAllMoneyFailsAfterTheDelayAndARestartPlaysTheSameLevel) {
    StartGame(0);
    for (int i = 0; i < 30; ++i) Frame();
    SetMoney(0);
    Frame();
    ASSERT_TRUE(Player().Has<Loser>());
    EXPECT_TRUE(Player().Get<PlayerView>().Animator->GetBool("RoundEnded"));
    const double lostAt = engine->Time().Time;
    ASSERT_TRUE(FramesUntil([&] { return Count<flow::RoundFailedState>() > 0; }));
    EXPECT_NEAR(engine->Time().Time - lostAt, FailDelay, 2 * FrameDelta);
    EXPECT_TRUE(Requested(flow::RoundFailedScreenId));
    EXPECT_EQ(PlayerFollower().FollowSpeed, 0);
    EXPECT_EQ(store.GetInt("ls_current_level", -1), -1 + 1) << "failing saves no new level";

    // The failed screen's restart button.
    flow::StateFactory::CreateState<flow::RestartRoundState>(*World());
    Frame();
    EXPECT_EQ(Count<flow::RestartRoundState>(), 0) << "the restart state never outlives its run";
    EXPECT_EQ(Count<flow::NextLevelState>(), 1);
    PlayLevel();
    EXPECT_EQ(Requested(), "Levels/Level01");
    EXPECT_FALSE(Player().Has<Loser>()) << "a new run";
    EXPECT_EQ(Events(), (std::vector<std::string>{"main_menu_loaded@1", "gameplay_started@1",
                                                  "level_started@1", "level_failed@1", "main_menu_loaded@1",
                                                  "gameplay_started@1", "level_started@1"}));
}

// A car's knock-out: the run fails after the delay with the car's pulse only.
TEST_F(RoundEndTest, ACarFailsTheRunAfterTheDelay) {
    StartGame(1);
    for (int i = 0; i < 30; ++i) Frame();
    haptics::Haptics::ClearRecords();
    Player().Get<CrashDamageSignal>(); // what the player's contact hub puts down for a car
    Frame();
    ASSERT_TRUE(Player().Has<Loser>());
    const double hitAt = engine->Time().Time;
    ASSERT_TRUE(FramesUntil([&] { return Count<flow::RoundFailedState>() > 0; }));
    EXPECT_NEAR(engine->Time().Time - hitAt, FailDelay, 2 * FrameDelta);
    int failures = 0;
    for (const auto& r : haptics::Haptics::Records())
        if (r.IsPattern && r.Pattern == haptics::HapticPattern::Failure) ++failures;
    EXPECT_LE(failures, 1) << "the fail tracker adds no pulse of its own to a car's";
}

struct BarrierCase {
    const char* Level;
    int Number;
    bool Passes;
};

// At the barrier, reached by walking the road: too poor, the run stops there and fails after the delay;
// rich enough, every barrier opens, the counter shows the diamonds and the run goes on.
TEST_F(RoundEndTest, TheBarrierStopsAPoorPlayerAndLetsARichOneThrough) {
    for (const BarrierCase& c : std::vector<BarrierCase>{
             {"Level01", 0, false}, {"Level01", 0, true}, {"Level02", 1, false}, {"Level02", 1, true}}) {
        SCOPED_TRACE(std::string(c.Level) + (c.Passes ? " passed" : " stopped"));
        TearDown();
        SetUp();
        StartGame(c.Number);
        ecs::Filter<ecs::Inc<roundend::BarrierView>> barriers(*World());
        ASSERT_EQ(barriers.Count(), 1);
        roundend::BarrierViewComponent& barrier = *barriers.Get1(0).ViewComponent.Get();
        const float barrierZ = barrier.Object().GetTransform().Position().z;
        scene::SceneObject& hud = Engine::CurrentService<scene::Runtime>().CreateObject("Counter");
        auto& counter = hud.AddComponent<hud::MoneyCounter>();
        counter.TextDiamonds = &Engine::CurrentService<scene::Runtime>()
                                    .CreateObject("Diamonds", &hud)
                                    .AddComponent<ui::TextLabel>();
        counter.Init(*World(), ecs::Entity::Null());
        counter.TextDiamonds->Object().SetActive(false);

        // The road up to a few steps before the barrier is not under test here: the player is put there,
        // and walks into the barrier's trigger.
        PlaceOnRoad(barrierZ - 6);
        SetMoney(Holder().HealthOnLevel); // enough for whatever lies on the last steps
        ASSERT_TRUE(FramesUntil([&] { return PlayerZ() > barrierZ - 1.5f; }, 600)) << "walked to the barrier";
        const int32_t onLevel = Holder().HealthOnLevel;
        SetMoney(c.Passes ? onLevel : onLevel / 10);
        ASSERT_TRUE(FramesUntil([&] { return Count<RoundBarrierState>() > 0; }, 120));
        Frame();
        EXPECT_EQ(barrier.animator->IsTriggerSet(anim::Animator::Hash("Open")), c.Passes);
        EXPECT_EQ(counter.TextDiamonds->Object().ActiveSelf(), c.Passes);
        if (c.Passes) {
            for (int i = 0; i < 5; ++i) Frame();
            {
                // The barrier state stays beside play and is checked every frame, at no cost (up to the
                // first pedestal of Level01, a few steps on, whose first throw sizes its pools).
                testsupport::AllocationCount count;
                for (int i = 0; i < 8; ++i) Frame();
                EXPECT_EQ(count.Stop(), 0);
            }
            for (int i = 0; i < 107; ++i) Frame();
            EXPECT_GT(barrier.Object().GetComponent<look::HingeRig>()->Openness(), 0.9f) << "the bar is up";
            // On by now, or already at the finish, whose walk takes the player off the road's follower.
            const spline::SplineFollower* follower = Player().Get<SplineFollowerRef>().Value.Get();
            EXPECT_TRUE((follower && follower->FollowSpeed > 0) || Count<RoundFinishState>() > 0);
            EXPECT_FALSE(Player().Has<Loser>());
            EXPECT_GT(PlayerZ(), barrierZ + 2);
            EXPECT_EQ(Count<flow::RoundFailedState>(), 0);
        } else {
            EXPECT_EQ(PlayerFollower().FollowSpeed, 0);
            ASSERT_TRUE(FramesUntil([&] { return Count<flow::RoundFailedState>() > 0; }, 200));
            EXPECT_LT(PlayerZ(), barrierZ + 1) << "stopped at the barrier";
            EXPECT_TRUE(Requested(flow::RoundFailedScreenId));
            for (int i = 0; i < 10; ++i) Frame();
            testsupport::AllocationCount count;
            for (int i = 0; i < 60; ++i) Frame();
            EXPECT_EQ(count.Stop(), 0) << "frames of a failed round waiting for its button";
        }
    }
}

// Completion, entered as the end of the race enters it: the completed screen, and the level number
// advanced and flushed before any button; the next-level button then prepares the following level.
TEST_F(RoundEndTest, CompletionSavesTheNextLevelAtOnceAndTheNextButtonPlaysIt) {
    StartGame(0);
    for (int i = 0; i < 30; ++i) Frame();
    const int saves = store.SaveCount();
    flow::StateFactory::CreateState<flow::RoundCompletedState>(*World());
    Frame();
    EXPECT_TRUE(Requested(flow::RoundCompletedScreenId));
    EXPECT_EQ(store.GetInt("ls_current_level"), 1);
    EXPECT_GT(store.SaveCount(), saves);

    flow::StateFactory::CreateState<flow::NextLevelState>(*World());
    PlayLevel();
    EXPECT_EQ(Requested(), "Levels/Level02");
    EXPECT_EQ(Events(),
              (std::vector<std::string>{"main_menu_loaded@1", "gameplay_started@1", "level_started@1",
                                        "level_completed@1", "main_menu_loaded@2", "gameplay_started@2",
                                        "level_started@2"}));
}

} // namespace
} // namespace wh::game
