// A steady frame of the race allocates nothing: the player tapping, the competitors running, the place
// read-out and the speed bar updated.
#include "tests/game/roundend/RaceFixture.h"

#include "tests/support/CountAllocations.h"

namespace wh::game::roundend {
namespace {

using RaceAllocationTest = testing::RaceFixture;

TEST_F(RaceAllocationTest, SteadyFramesOfTheRaceAllocateNothing) {
    MakePlayer(0, 0);
    for (int i = 0; i < 3; ++i) MakeRunner(2.0f * static_cast<float>(i + 1), 1.5f, 2);
    Build();
    ReachStartLine();
    // The first taps and steps size the pools of the click signal and the animators' parameters.
    for (int i = 0; i < 30; ++i) {
        if (i % 3 == 0) button->Click();
        Frame();
    }
    testsupport::AllocationCount count;
    for (int i = 0; i < 120; ++i) {
        if (i % 3 == 0) button->Click();
        Frame();
    }
    EXPECT_EQ(count.Stop(), 0);
    EXPECT_TRUE(sprint->SprintStarted());
    EXPECT_FALSE(sprint->Finished()) << "measured while racing";
}

} // namespace
} // namespace wh::game::roundend
