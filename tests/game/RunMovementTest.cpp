#include "engine/core/Log.h"
#include "game/run/InputComponents.h"
#include "tests/game/RunTestSupport.h"

#include <string>
#include <vector>

namespace wh::game::run {
namespace {

// A road, the player and the crowd, with the game's group built; play not yet entered.
class RunMovementTest : public testing::RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        road = &Road();
        player = MakePlayer();
        crowd = MakeCrowd(2);
        Build();
        Run(); // the first run, in NextLevelState
    }
    void Hold(float xDisplacement) { world.NewEntity().Get<OnScreenHold>().XDisplacement = xDisplacement; }
    void Appearance(int32_t stage) { player.Entity.Get<PlayerView>().CurrentAppearance = stage; }
    bool Walking() const { return player.Animator->GetBool("Walk"); }

    spline::SplinePath* road = nullptr;
    Player player;
    Crowd crowd;
};

TEST_F(RunMovementTest, OutsidePlayNothingMovesOrSteers) {
    Hold(0.5f);
    Run(3);
    EXPECT_FALSE(player.Follower->Follow);
    EXPECT_EQ(player.Follower->FollowSpeed, 0);
    EXPECT_EQ(player.Follower->MotionOffset.x, 0);
    EXPECT_EQ(crowd.Follower->MotionOffset.x, 0);
    EXPECT_FALSE(Walking());
}

TEST_F(RunMovementTest, PlayAttachesEveryWalkerToTheRoadAndStartsThem) {
    Appearance(2);
    EnterPlay();
    Run();
    for (spline::SplineFollower* f : {player.Follower, crowd.Follower}) {
        EXPECT_EQ(f->Spline.Get(), road);
        EXPECT_TRUE(f->Follow);
        EXPECT_FLOAT_EQ(f->FollowSpeed, 8 * 1.5f) << "the player's stage sets everybody's speed";
    }
    EXPECT_TRUE(Walking());
}

// A player whose appearance was never chosen walks and steers at stage 0; that is said once per play.
TEST_F(RunMovementTest, UnchosenAppearanceCountsAsStageZeroAndIsLoggedOncePerPlay) {
    ASSERT_EQ(player.Entity.Get<PlayerView>().CurrentAppearance, -1);
    LogCapture log;
    EnterPlay();
    Hold(0.1f);
    Run(3);
    EXPECT_FLOAT_EQ(player.Follower->FollowSpeed, 8);
    EXPECT_FLOAT_EQ(player.Follower->MotionOffset.x, 3 * 0.5f) << "three runs of 0.1 at 5 × 1";
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("MoveForwardSystem: the player has no appearance yet (-1)"));

    EnterPlay();
    Run();
    EXPECT_EQ(log.Count(LogLevel::Warning), 2) << "a new play says it again";
}

struct SteerCase {
    const char* Name;
    float StartX;
    std::vector<float> Holds; // hold records present in the run, each with its displacement
    bool PlayerLost;
    float PlayerX;
    float CrowdX;
};

// Track 6 wide (half width 3, crowd band ±0.6), steering speed 5 at stage 0.
TEST_F(RunMovementTest, FingerSteersThePlayerInsideTheTrackAndTheCrowdInsideItsBand) {
    const std::vector<SteerCase> cases = {
        {"2.9 and 0.1 clamps at the edge", 2.9f, {0.1f}, false, 3.0f, 0.6f},
        {"-0.05 from the middle", 0, {-0.05f}, false, -0.25f, -0.25f},
        {"a wide swipe left", 0, {-2}, false, -3, -0.6f},
        {"two holds add up", 0, {0.02f, 0.02f}, false, 0.2f, 0.2f},
        {"no hold", 1.5f, {}, false, 1.5f, 0.4f},
        {"a player who lost is not steered, nor the crowd", 1, {0.3f}, true, 1, 0.4f},
    };
    Appearance(0);
    EnterPlay();
    Run();
    for (const SteerCase& c : cases) {
        SCOPED_TRACE(c.Name);
        world.DelAll<OnScreenHold>();
        player.Entity.Del<Loser>();
        player.Follower->MotionOffset = {c.StartX, 0.7f};
        crowd.Follower->MotionOffset = {0.4f, 0.2f};
        if (c.PlayerLost) player.Entity.Get<Loser>();
        for (float d : c.Holds) Hold(d);
        Run();
        EXPECT_NEAR(player.Follower->MotionOffset.x, c.PlayerX, 1e-5f);
        EXPECT_NEAR(crowd.Follower->MotionOffset.x, c.CrowdX, 1e-5f);
        EXPECT_EQ(player.Follower->MotionOffset.y, 0.7f) << "the height stays";
        EXPECT_EQ(crowd.Follower->MotionOffset.y, 0.2f);
    }
}

TEST_F(RunMovementTest, KeyboardAxisSteersByAFifthOfTheSpeedPerRun) {
    Appearance(0);
    EnterPlay();
    Run();
    input.PushKey(input::Key::Right, true);
    input.Step(1, 0.1f);
    const float axis = input.GetAxis(input::Axis::Horizontal);
    ASSERT_GT(axis, 0);
    Run();
    EXPECT_NEAR(player.Follower->MotionOffset.x, 5 * axis * 0.2f, 1e-6f);
    EXPECT_NEAR(crowd.Follower->MotionOffset.x, 5 * axis * 0.2f, 1e-6f);

    // Released, the axis falls back to zero and steering stops.
    input.PushKey(input::Key::Right, false);
    input.Step(2, 1);
    ASSERT_EQ(input.GetAxis(input::Axis::Horizontal), 0);
    const float x = player.Follower->MotionOffset.x;
    Run();
    EXPECT_EQ(player.Follower->MotionOffset.x, x);
}

// Anyone's Loser or an injection anywhere stops every walker; they go on at the stage's speed once it
// has gone.
TEST_F(RunMovementTest, LoserOrInjectionStopsEveryWalkerUntilItIsGone) {
    config.TimeBeforeFailedScreen = 1000; // the loser never turns into a failed round here
    Appearance(1);
    EnterPlay();
    Run();
    for (bool injection : {true, false}) {
        SCOPED_TRACE(injection ? "an injection" : "a loser");
        const ecs::Entity stopper = world.NewEntity();
        if (injection)
            stopper.Get<NurseInject>().InjectTime = 2;
        else
            stopper.Get<Loser>();
        Run();
        EXPECT_EQ(player.Follower->FollowSpeed, 0);
        EXPECT_EQ(crowd.Follower->FollowSpeed, 0);
        EXPECT_FALSE(Walking());
        Run();
        EXPECT_EQ(crowd.Follower->FollowSpeed, 0) << "still stopped while it lasts";
        stopper.Destroy();
        Run();
        EXPECT_FLOAT_EQ(player.Follower->FollowSpeed, 8 * 1.25f);
        EXPECT_FLOAT_EQ(crowd.Follower->FollowSpeed, 8 * 1.25f);
        EXPECT_TRUE(Walking());
    }
}

TEST_F(RunMovementTest, StageChangeChangesBothSpeedsFromTheNextRun) {
    Appearance(0);
    EnterPlay();
    Run();
    Hold(0.1f);
    Run();
    EXPECT_FLOAT_EQ(player.Follower->FollowSpeed, 8);
    EXPECT_NEAR(player.Follower->MotionOffset.x, 0.5f, 1e-6f);
    Appearance(3);
    Run();
    EXPECT_FLOAT_EQ(player.Follower->FollowSpeed, 8 * 1.75f);
    EXPECT_FLOAT_EQ(crowd.Follower->FollowSpeed, 8 * 1.75f);
    EXPECT_NEAR(player.Follower->MotionOffset.x, 0.5f + 5 * 4 * 0.1f, 1e-5f);
}

struct TableCase {
    const char* Name;
    std::vector<float> Forward;
    std::vector<float> Sideways;
    int32_t Stage;
    float Speed;
    float Offset; // after a hold of 0.1
};

// An authored table shorter than the stages gives its last entry to the stages past it; an empty one
// gives a factor of 1.
TEST_F(RunMovementTest, ShortOrEmptySpeedTablesAreReadWithinTheirBounds) {
    const std::vector<TableCase> cases = {
        {"inside the tables", {1, 2, 3}, {1, 2, 3}, 1, 16, 1.0f},
        {"past the end: the last entry", {1, 2}, {3}, 4, 16, 1.5f},
        {"empty tables: a factor of 1", {}, {}, 3, 8, 0.5f},
    };
    EnterPlay();
    Run();
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.Name);
        config.ForwardSpeedMults = c.Forward;
        config.HorizontalSpeedMults = c.Sideways;
        Appearance(c.Stage);
        player.Follower->MotionOffset.x = 0;
        world.DelAll<OnScreenHold>();
        Hold(0.1f);
        Run();
        EXPECT_FLOAT_EQ(player.Follower->FollowSpeed, c.Speed);
        EXPECT_NEAR(player.Follower->MotionOffset.x, c.Offset, 1e-6f);
    }
}

// Play ends: the followers keep what they were last given, for the round end to take over (a failed
// round stops them itself).
TEST_F(RunMovementTest, AfterPlayTheFollowersKeepTheirLastSpeedAndOffset) {
    Appearance(0);
    EnterPlay();
    Hold(0.2f);
    Run();
    world.DelAll<OnScreenHold>();
    flow::StateFactory::CreateState<flow::RoundCompletedState>(world);
    Run(); // the play state goes in this run's cleanup
    world.NewEntity().Get<NurseInject>();
    Hold(0.2f);
    Run(3);
    EXPECT_FLOAT_EQ(player.Follower->FollowSpeed, 8);
    EXPECT_NEAR(player.Follower->MotionOffset.x, 1.0f, 1e-6f);
    EXPECT_TRUE(Walking());
}

} // namespace
} // namespace wh::game::run
