/*
 * Tests single HUD components without running the screen systems: each test builds an object,
 * fills in its fields, calls Init or the handler by hand and reads the result. Buttons are judged
 * by how many flow components they leave in the world, panels by their text and active flags, the
 * pulse by its scale after timed frames. The current level is static state shared by all tests.
 */
#include "flow/StateEntryHandlers.h"
#include "flow/States.h"
#include "levels/ProgressionInfo.h"
#include "tests/ui/hud/HudTestSupport.h"
#include "ui/ScreenComponents.h"
#include "ui/hud/CurrentLevelPanel.h"
#include "ui/hud/FinishSprintPanel.h"
#include "ui/hud/MainScreens.h"
#include "ui/hud/PulseScale.h"
#include "ui/hud/StateTransitionButton.h"
#include "ui/hud/TTSButton.h"

#include <cmath>

namespace wh::hud::test {
namespace {

// The flow's entry handlers lie below the HUD and request its screens by number: the numbers must agree.
static_assert(flow::HandlerScreens::MainLayer == LayerId(Layers::MainLayer));
// A screen renumbered on one side only stops the build here, before a handler can request the
// wrong screen.
static_assert(flow::HandlerScreens::TapToStart == ScreenId(MainScreens::TTS));
static_assert(flow::HandlerScreens::GamePlay == ScreenId(MainScreens::GamePlay));

// A free function, so that its address can stand in a table of cases; Count forwards to it with
// the fixture's current world.
template <class T> int CountIn(ecs::World& world) {
    return static_cast<int>(world.CountOf<T>());
}

class HudElementsTest : public HudFixture {
protected:
    // CurrentLevel outlives the fixture, so it is put back to 0 for whichever test runs next.
    ~HudElementsTest() override { levels::ProgressionInfo::CurrentLevel = 0; }
    template <class T> int Count() { return CountIn<T>(*world); }
    // A screen entity as the screen framework leaves it: its record, shown or hidden.
    ecs::Entity Screen(bool active) {
        // Get adds the record to the new entity. Only Active is set, since the buttons under test
        // are checked against that flag.
        ecs::Entity e = world->NewEntity();
        world->Get<uicore::UIScreen>(e).Active = active;
        return e;
    }
};

TEST_F(HudElementsTest, LevelLabelShowsThePrefixAndTheLevelCountedFromOne) {
    auto& panel = runtime.CreateObject("Level").AddComponent<CurrentLevelPanel>();
    panel._view = &Label("Text");
    panel._levelPrefix = "prefix";
    // Level 0 reads as 1, and 9 as 10, where the number gains a digit.
    for (auto [level, text] : {std::pair{0, "prefix1"}, std::pair{9, "prefix10"}}) {
        levels::ProgressionInfo::CurrentLevel = level;
        panel.UpdateView();
        EXPECT_EQ(panel._view.Get()->Text, text);
    }
}

TEST_F(HudElementsTest, SprintTutorialShowsOnTheFirstThreeLevelsOnly) {
    auto& object = runtime.CreateObject("Sprint");
    auto& panel = object.AddComponent<FinishSprintPanel>();
    scene::SceneObject& controls = runtime.CreateObject("SprintButton", &object);
    scene::SceneObject& hint = runtime.CreateObject("Hint", &object);
    panel.SprintUI = {&controls};
    panel.Tutorial = {&hint};
    panel.Init(*world, world->NewEntity());
    EXPECT_FALSE(object.ActiveSelf()) << "hidden from its set-up";
    // Levels count from zero: 0, 1 and 2 are the first three, 3 is the first without the hint and
    // 7 lies well past it. The controls show on all of them.
    for (int level : {0, 1, 2, 3, 7}) {
        levels::ProgressionInfo::CurrentLevel = level;
        panel.HideSprintUI();
        panel.SetActive(true);
        EXPECT_TRUE(controls.ActiveSelf());
        EXPECT_EQ(hint.ActiveSelf(), level <= 2) << level;
    }
}

// Each value enters its own state, once however often it is clicked before the pipeline sees the entry.
TEST_F(HudElementsTest, StateButtonEntersItsStateOncePerEntry) {
    using States = StateTransitionButton::States;
    struct Case {
        States State;
        int (*Entered)(ecs::World&);
    };
    const Case cases[] = {{States::NextLevelState, &CountIn<flow::NextLevelState>},
                          {States::GamePlayState, &CountIn<flow::GamePlayState>},
                          {States::RoundCompletedState, &CountIn<flow::RoundCompletedState>},
                          {States::RoundFailedState, &CountIn<flow::RoundFailedState>},
                          {States::RestartRoundState, &CountIn<flow::RestartRoundState>}};
    for (const Case& c : cases) {
        // A fresh world for each case starts the counts at zero and leaves no pending entry from
        // the case before.
        world = std::make_unique<ecs::World>();
        runtime.BeginBuild();
        auto& object = runtime.CreateObject("StateButton");
        ui::Button& button = object.AddComponent<ui::Button>();
        auto& state = object.AddComponent<StateTransitionButton>();
        state._button = &button;
        state._state = c.State;
        runtime.EndBuild();
        state.Init(*world, Screen(true));
        button.Click();
        // No pipeline runs between the clicks, so the first entry is still pending and the second
        // click must add neither a state nor another StateEnter.
        button.Click();
        EXPECT_EQ(c.Entered(*world), 1) << static_cast<int>(c.State);
        EXPECT_EQ(Count<flow::GameState>(), 1);
        EXPECT_EQ(Count<flow::StateEnter>(), 1);
    }
}

TEST_F(HudElementsTest, StateButtonOnAHiddenScreenOrWithAnUnknownStateDoesNothing) {
    runtime.BeginBuild();
    auto& object = runtime.CreateObject("StateButton");
    ui::Button& button = object.AddComponent<ui::Button>();
    auto& state = object.AddComponent<StateTransitionButton>();
    state._button = &button;
    runtime.EndBuild();
    button.Click();
    EXPECT_EQ(Count<flow::GameState>(), 0) << "before its screen was set up";
    const ecs::Entity screen = Screen(false);
    state.Init(*world, screen);
    button.Click();
    EXPECT_EQ(Count<flow::GameState>(), 0) << "its screen is hiding: the press came too late";
    // The screen is made active again so that only the unknown state value can be the reason why
    // the last click does nothing.
    world->Get<uicore::UIScreen>(screen).Active = true;
    state._state = static_cast<StateTransitionButton::States>(9);
    button.Click();
    EXPECT_EQ(Count<flow::GameState>(), 0);
}

TEST_F(HudElementsTest, TapToStartEntersPlayOnPointerDownOncePerEntry) {
    auto& tts = runtime.CreateObject("TTS").AddComponent<TTSButton>();
    EXPECT_TRUE(tts.ReceivesPointer());
    tts.OnPointerDown({});
    EXPECT_EQ(Count<flow::GameState>(), 0) << "before its screen was set up";
    const ecs::Entity screen = Screen(true);
    tts.Init(*world, screen);
    tts.OnPointerDown({});
    // The second press comes while the first entry is still pending, so it must not count.
    tts.OnPointerDown({});
    EXPECT_EQ(Count<flow::GamePlayState>(), 1);
    world->DelAll<flow::StateEnter>(); // the pipeline saw the entry
    // With StateEnter removed above, a pending entry cannot be what stops the next press; the
    // inactive record is left to do it.
    world->Get<uicore::UIScreen>(screen).Active = false;
    tts.OnPointerDown({});
    EXPECT_EQ(Count<flow::GamePlayState>(), 1) << "a press during the screen's hide fade";
}

TEST_F(HudElementsTest, PulseRisesAndFallsWhileShownAndRestsOnceHidden) {
    runtime.BeginBuild();
    scene::SceneObject& call = runtime.CreateObject("Call");
    auto& pulse = call.AddComponent<PulseScale>();
    pulse._amplitude = 0.1f;
    pulse._period = 1;
    runtime.EndBuild();
    auto scale = [&] { return call.GetTransform().LocalScale().x; };
    Frame(0.25f);
    // A quarter of the period gives 1 + 0.1 * sin(pi / 4), about 1.071. One period is thus half a
    // sine wave, from rest to the top and back.
    EXPECT_NEAR(scale(), 1 + 0.1f * std::sin(3.14159265f / 4), 0.01f);
    Frame(0.25f);
    EXPECT_NEAR(scale(), 1.1f, 0.01f) << "the top of the pulse half-way through";
    Frame(0.25f);
    Frame(0.25f);
    EXPECT_NEAR(scale(), 1.0f, 0.01f) << "back down at the end of a period";
    // These two frames reach 1.5 periods, where a plain sine would be at -1 and the scale at 0.9.
    // The expected 1.1 means that each period rises again and the scale does not dip below its
    // rest value.
    Frame(0.25f);
    Frame(0.25f);
    EXPECT_NEAR(scale(), 1.1f, 0.01f) << "and again";
    // The scale is near 1.1 at this point and no frame follows, so the return to 1 has to happen
    // within the deactivation itself.
    call.SetActive(false);
    EXPECT_FLOAT_EQ(scale(), 1.0f);
}

} // namespace
} // namespace wh::hud::test
