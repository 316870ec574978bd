/*
 * Checks a number label that shows a value at once, counts down to a lower one in steps, and hides
 * its visual at zero or below. The component sits on the label's object, under the visual it
 * hides. No pipeline is started, so Frame only moves the engine and its routines, which carry the
 * count.
 */
#include "ui/hud/Number.h"

#include "tests/ui/hud/HudTestSupport.h"
#include <cmath>

namespace wh::hud::test {
namespace {

class NumberTest : public HudFixture {
protected:
    NumberTest() {
        scene::SceneObject& visual = runtime.CreateObject("Visual");
        text = &Label("Digits", &visual);
        number = &text->Object().AddComponent<Number>();
        number->Visual = &visual;
        number->Text = text;
    }
    // Frames of 0.05 s for about `seconds`.
    void Advance(float seconds) {
        // Rounding matters: a quotient such as 4.1 / 0.05 may land just under 82, and cutting it
        // off would lose a frame.
        for (long i = 0; i < std::lround(seconds / 0.05f); ++i) Frame(0.05f);
    }
    bool Visible() const { return number->Visual.Get()->ActiveSelf(); }

    ui::TextLabel* text = nullptr;
    Number* number = nullptr;
};

TEST_F(NumberTest, UpdateNumberShowsThePrefixAndDigitsAtOnceAndHidesWhenNotPositive) {
    number->UpdateNumber(120, "$");
    EXPECT_EQ(text->Text, "$120");
    EXPECT_TRUE(Visible());
    for (int32_t hidden : {0, -5}) {
        number->UpdateNumber(40, "");
        // Starts a count from 40 towards 30, so that the next call has something to stop.
        number->UpdateNumberGradually(30, 0.033f);
        ASSERT_TRUE(number->IsRunning());
        number->UpdateNumber(hidden, "x");
        EXPECT_FALSE(Visible()) << hidden;
        EXPECT_FALSE(number->IsRunning()) << "the count is stopped";
        const std::string shown = text->Text;
        for (int i = 0; i < 5; ++i) Frame(0.1f);
        EXPECT_EQ(text->Text, shown) << "nothing counts on";
    }
    number->UpdateNumber(7, "");
    EXPECT_TRUE(Visible()) << "a positive number shows the visual again";
}

TEST_F(NumberTest, TheColourIsSetAlsoWhenTheNumberHidesTheVisual) {
    const wh::Color red{1, 0, 0, 1};
    number->UpdateNumber(0, red, "");
    EXPECT_FALSE(Visible());
    EXPECT_EQ(text->Color, red);
    const wh::Color green{0, 1, 0, 1};
    number->UpdateNumber(5, green, "+");
    EXPECT_EQ(text->Text, "+5");
    EXPECT_EQ(text->Color, green);
}

TEST_F(NumberTest, IdleCountStepsOnceASecondShowingTheFirstStepAtOnceWithoutThePrefix) {
    number->UpdateNumber(9, "$");
    number->UpdateNumberGradually(7, 0.033f);
    EXPECT_EQ(text->Text, "8");
    for (int i = 0; i < 9; ++i) Frame(0.1f);
    EXPECT_EQ(text->Text, "8") << "0.9 s on";
    // Brings the total to 1.05 s, clearly past the one-second step, so rounding in the summed
    // deltas cannot decide the result.
    Frame(0.15f);
    EXPECT_EQ(text->Text, "7") << "one second on";
    EXPECT_TRUE(number->IsRunning()) << "the routine ends one interval after the last step";
    Advance(1.1f);
    EXPECT_FALSE(number->IsRunning());
    EXPECT_EQ(number->CurrentNumber(), 7);
}

TEST_F(NumberTest, ANewCountWhileOneRunsJumpsToItsTargetAndStepsAtTheFloorInterval) {
    number->UpdateNumber(20, "");
    number->UpdateNumberGradually(10, 0.033f); // idle: one step a second
    // The first step to 19 is immediate, then four whole seconds give 18, 17, 16 and 15.
    Advance(4.1f);
    ASSERT_EQ(number->CurrentNumber(), 15);
    // 0.033 s over the 5 steps left is 0.0066 s, raised to 0.016 s.
    number->UpdateNumberGradually(7, 0.033f);
    EXPECT_EQ(text->Text, "9") << "jumped to 10, then the first step at once";
    Frame(0.017f);
    EXPECT_EQ(text->Text, "8");
    Frame(0.017f);
    EXPECT_EQ(text->Text, "7");
    Frame(0.017f);
    EXPECT_FALSE(number->IsRunning());
}

TEST_F(NumberTest, GraduallyToZeroOnlyHidesTheVisualAndAnInactiveObjectKeepsItsDisplay) {
    number->UpdateNumber(20, "");
    number->UpdateNumberGradually(10, 0.033f);
    number->UpdateNumberGradually(0, 0.033f);
    EXPECT_FALSE(Visible());
    EXPECT_TRUE(number->IsRunning()) << "a running count goes on";

    // Stops the count left running above and shows the visual again, giving the second half a
    // clean start.
    number->UpdateNumber(30, "");
    // The label is a child of the visual, so this makes the number's own object inactive in the
    // scene too.
    number->Visual.Get()->SetActive(false);
    number->UpdateNumberGradually(25, 0.033f);
    EXPECT_FALSE(number->IsRunning());
    EXPECT_EQ(text->Text, "30");
}

} // namespace
} // namespace wh::hud::test
