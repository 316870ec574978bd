/*
 * Requests the shipped screens and checks, frame by frame, what a fade does to the real scene
 * objects: alpha, panel scale, the lock and the active flag. Each test places a request first and
 * then runs frames, because the frames carry the fade forward. The last test also looks up buttons
 * by object path, so renaming an object in the screen assets breaks it even when the code is
 * unchanged.
 */
#include "engine/scene/Transform.h"
#include "tests/game/ui/ShippedScreensSupport.h"
#include "ui/FadeScreenSwitch.h"
#include "ui/hud/FinishSprintPanel.h"
#include "ui/hud/MainScreens.h"
#include "ui/hud/StateTransitionButton.h"
#include "ui/hud/TTSButton.h"

namespace wh::uicore::test {
namespace {

class ShippedScreensTest : public ShippedScreensFixture {};

TEST_F(ShippedScreensTest, TapToStartFadesInInsideTheSafeAreaAndFadesOutBeforeItDeactivates) {
    Request(0, 0);
    Frame();
    UIScreen* tts = Find(0, 0);
    ASSERT_NE(tts, nullptr);
    ECSUIScreen& screen = *tts->Screen.Get();
    scene::SceneObject& panel = *screen.Object().FindChild("Panel");
    auto* group = screen.Object().GetComponent<ui::CanvasGroup>();
    auto* fade = screen.Object().GetComponent<FadeScreenSwitch>();
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(screen.Object().ActiveSelf());
    EXPECT_TRUE(fade->IsRunning());
    // The running fade itself is the screen's lock; the lock has to be null again once the fade
    // has ended, which is checked after the next four frames.
    EXPECT_EQ(screen.Lock(), fade);
    EXPECT_LT(group->Alpha, 1);
    EXPECT_LT(panel.GetTransform().LocalScale().x, 1);
    auto* fitter = panel.GetComponent<ui::SafeAreaFitter>();
    ASSERT_NE(fitter, nullptr);
    EXPECT_TRUE(fitter->Enabled());

    // One frame has already run since the request, so the fade in must be complete by the fifth.
    Frames(4);
    EXPECT_FLOAT_EQ(group->Alpha, 1);
    EXPECT_FLOAT_EQ(panel.GetTransform().LocalScale().x, 1);
    EXPECT_EQ(screen.Lock(), nullptr);

    Request(0, NoScreenID);
    Frame();
    // Deactivating the object at the request would cut the fade off, so it stays active until
    // alpha has reached 0.
    EXPECT_TRUE(screen.Object().ActiveSelf()) << "still fading out";
    Frames(4);
    EXPECT_FLOAT_EQ(group->Alpha, 0);
    EXPECT_FALSE(screen.Object().ActiveSelf());
    // Hiding keeps the record: Find still returns it, with Active false.
    EXPECT_FALSE(Find(0, 0)->Active);
}

TEST_F(ShippedScreensTest, ShowingTapToStartAgainWhileItFadesOutCancelsTheFadeAndFadesItIn) {
    Request(0, 0);
    Frames(5);
    Request(0, NoScreenID);
    Frame();
    ECSUIScreen& screen = *Find(0, 0)->Screen.Get();
    // This comes one frame into the fade out. If the end of that fade still took effect, the
    // object would end up inactive or its alpha below 1.
    Request(0, 0);
    Frames(5);
    EXPECT_TRUE(screen.Object().ActiveSelf());
    EXPECT_FLOAT_EQ(screen.Object().GetComponent<ui::CanvasGroup>()->Alpha, 1);
}

// The object at `path` ("A/B/C") below `root`, or null.
scene::SceneObject* At(scene::SceneObject& root, const std::string& path) {
    scene::SceneObject* o = &root;
    // For "A/B" the first pass takes "A" (start 0, end 1) and the second "B" (start 2, end 3);
    // start is then 4, past the size, and the loop ends. A missing child makes `o` null, which
    // also ends it.
    for (size_t start = 0; o && start <= path.size();) {
        const size_t end = std::min(path.find('/', start), path.size());
        o = o->FindChild(path.substr(start, end - start));
        start = end + 1;
    }
    return o;
}

// Every screen of the game fades in from its first request, and carries the buttons the game's flow and
// the finish race rely on, by name.
TEST_F(ShippedScreensTest, EveryScreenShowsWithItsFadeAndCarriesItsButtons) {
    using hud::MainScreens;
    // Each request replaces the screen shown before it, which is why the first one is found
    // inactive further down.
    for (MainScreens id : {MainScreens::TTS, MainScreens::GamePlay, MainScreens::RoundCompleted,
                           MainScreens::RoundFailed, MainScreens::RoundFinish}) {
        SCOPED_TRACE(hud::ScreenId(id));
        Request(0, hud::ScreenId(id));
        Frame();
        UIScreen* record = Find(0, hud::ScreenId(id));
        ASSERT_NE(record, nullptr);
        ASSERT_NE(record->Screen.Get(), nullptr);
        EXPECT_TRUE(record->Screen.Get()->Object().GetComponent<FadeScreenSwitch>()->IsRunning());
        Frames(5);
        EXPECT_FLOAT_EQ(record->Screen.Get()->Object().GetComponent<ui::CanvasGroup>()->Alpha, 1);
    }
    scene::SceneObject& tts = Find(0, 0)->Screen.Get()->Object();
    scene::SceneObject* tap = At(tts, "TapArea");
    ASSERT_NE(tap, nullptr);
    EXPECT_NE(tap->GetComponent<hud::TTSButton>(), nullptr);
    EXPECT_FALSE(tts.ActiveSelf()) << "hidden by the later requests";

    scene::SceneObject& play = Find(0, 1)->Screen.Get()->Object();
    scene::SceneObject* sprint = At(play, "Panel/FinishSprintPanel/SprintUI/SprintButton");
    ASSERT_NE(sprint, nullptr);
    EXPECT_NE(sprint->GetComponent<ui::Button>(), nullptr);
    // The button is set up to take the pointer even though its panel is still inactive at this
    // point.
    EXPECT_TRUE(sprint->GetComponent<ui::Button>()->ReceivesPointer());
    EXPECT_FALSE(At(play, "Panel/FinishSprintPanel")->ActiveSelf()) << "hidden until the sprint";

    struct Named {
        int32_t Screen;
        const char* Path;
        hud::StateTransitionButton::States State;
    };
    for (const Named& n :
         {Named{2, "Panel/Card/NextButton", hud::StateTransitionButton::States::NextLevelState},
          Named{3, "Panel/Card/RestartButton", hud::StateTransitionButton::States::RestartRoundState}}) {
        scene::SceneObject* button = At(Find(0, n.Screen)->Screen.Get()->Object(), n.Path);
        ASSERT_NE(button, nullptr) << n.Path;
        auto* state = button->GetComponent<hud::StateTransitionButton>();
        ASSERT_NE(state, nullptr) << n.Path;
        EXPECT_EQ(state->_state, n.State);
        // The component has to refer to the button on its own object, not to one elsewhere on the
        // screen.
        EXPECT_EQ(state->_button.Get(), button->GetComponent<ui::Button>());
    }
}

} // namespace
} // namespace wh::uicore::test
