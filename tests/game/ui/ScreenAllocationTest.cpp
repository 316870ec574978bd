// Frames with shown screens and no request, and frames of a running timed transition, allocate nothing.
#include "tests/game/ui/ShippedScreensSupport.h"
#include "tests/support/CountAllocations.h"

namespace wh::uicore::test {
namespace {

class ScreenAllocationTest : public ShippedScreensFixture {};

TEST_F(ScreenAllocationTest, SteadyFramesAndRunningTransitionsAllocateNothing) {
    Request(0, 0);
    Frame();
    Frame();
    {
        testsupport::AllocationCount count;
        Frame(); // the fade in, under way
        EXPECT_EQ(count.Stop(), 0) << "a running fade";
    }
    Frames(5);
    // A second fade out and in: the first one sized what tweens need, so every frame of these is free.
    Request(0, NoScreenID);
    Frame();
    {
        testsupport::AllocationCount count;
        Frames(5);
        EXPECT_EQ(count.Stop(), 0) << "a running fade out";
    }
    testsupport::AllocationCount count;
    Frames(30);
    EXPECT_EQ(count.Stop(), 0) << "a shown screen, no request";
}

} // namespace
} // namespace wh::uicore::test
