// A steady frame of the first level's play, the whole engine frame with the shipped game, allocates
// nothing: the run's systems, input, physics, followers, animation and the game report's reading.
#include "game/GameReport.h"
#include "game/PlayDriver.h"
#include "tests/game/GameTestSupport.h"
#include "tests/support/CountAllocations.h"

#include <gtest/gtest.h>

namespace wh::game::testing {
namespace {

class FrameAllocationTest : public GameFixture {};

TEST_F(FrameAllocationTest, ASteadyFrameOfPlayWithSteeringAllocatesNothing) {
    PlayDriver play(*engine);
    const char* failure = "";
    ASSERT_TRUE(play.Start(failure)) << failure;
    int events = 0;
    GameReport report([&](const GameEvent&) { ++events; });
    // Two sweeps of the finger: every pool, queue and list has grown to what play needs.
    for (int i = 0; i < 2 * PlayDriver::SweepFrames; ++i) {
        play.SteeringFrame();
        report.AfterFrame(engine->Time().FrameCount);
    }
    ASSERT_TRUE(play.Playing());
    ASSERT_NE(play.PlayerFollower(), nullptr);
    const int eventsBefore = events;

    long worst = 0;
    int worstFrame = -1;
    for (int i = 0; i < PlayDriver::SweepFrames; ++i) {
        testsupport::AllocationCount count;
        play.SteeringFrame();
        report.AfterFrame(engine->Time().FrameCount);
        const long n = count.Stop();
        if (n > worst) {
            worst = n;
            worstFrame = i;
        }
    }
    // A frame that tells an event may allocate its text; this run's steady frames tell none.
    EXPECT_EQ(events, eventsBefore);
    EXPECT_EQ(worst, 0) << "frame " << worstFrame << " of the sweep allocated; the tap "
                        << (play.TapStartedPlay ? "started" : "did not start") << " play";
}

} // namespace
} // namespace wh::game::testing
