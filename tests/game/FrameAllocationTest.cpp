// A steady frame of the first level's play, the whole engine frame with the shipped game, allocates
// nothing: the run's systems, input, physics, followers, animation and the game report's reading.
#include "game/GameReport.h"
#include "game/PlayDriver.h"
#include "tests/game/GameTestSupport.h"
#include "tests/support/AllocationCounter.h"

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

    // A frame that tells an event (a pickup, an injection) may allocate: the first use of a kind of
    // contact sizes its pool, and the event's text is built. Steady frames are the ones that tell none.
    long worst = 0;
    int worstFrame = -1;
    int steadyFrames = 0;
    for (int i = 0; i < PlayDriver::SweepFrames; ++i) {
        const int eventsBefore = events;
        testsupport::AllocationCount count;
        play.SteeringFrame();
        report.AfterFrame(engine->Time().FrameCount);
        const long n = count.Stop();
        if (events != eventsBefore) continue;
        ++steadyFrames;
        if (n > worst) {
            worst = n;
            worstFrame = i;
        }
    }
    EXPECT_GE(steadyFrames, PlayDriver::SweepFrames / 2);
    EXPECT_EQ(worst, 0) << "frame " << worstFrame << " of the sweep allocated; the tap "
                        << (play.TapStartedPlay ? "started" : "did not start") << " play";
}

} // namespace
} // namespace wh::game::testing
