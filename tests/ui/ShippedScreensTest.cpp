/*
 * Runs the screen collection from the source tree's assets, instead of generated templates,
 * through the same pipeline, and checks the fade of screen 0 in layer 0. SetUp loads the
 * collection and starts the pipeline; the tests then queue requests and step frames of 0.1 s.
 */
#include "engine/scene/Transform.h"
#include "tests/ui/ScreenTestSupport.h"
#include "ui/FadeScreenSwitch.h"

namespace wh::uicore::test {
namespace {

class ShippedScreensTest : public ScreenFixture {
protected:
    void SetUp() override {
        std::string error;
        collection = shipped.LoadAs<ScreensCollection>("ui/ScreensCollection", error);
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without a
        // collection.
        ASSERT_NE(collection, nullptr) << error;
        StartWith(collection);
    }
    // The base constructor has already filled registry when this member is built.
    serial::AssetStore shipped{std::string(WH_SOURCE_DIR) + "/assets", registry};
};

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
    EXPECT_EQ(screen.Lock(), fade);
    EXPECT_LT(group->Alpha, 1);
    EXPECT_LT(panel.GetTransform().LocalScale().x, 1);
    auto* fitter = panel.GetComponent<ui::SafeAreaFitter>();
    ASSERT_NE(fitter, nullptr);
    EXPECT_TRUE(fitter->Enabled());

    Frames(4);
    EXPECT_FLOAT_EQ(group->Alpha, 1);
    EXPECT_FLOAT_EQ(panel.GetTransform().LocalScale().x, 1);
    EXPECT_EQ(screen.Lock(), nullptr);

    Request(0, NoScreenID);
    Frame();
    // The object must stay active while it fades, or the fade would not be seen.
    EXPECT_TRUE(screen.Object().ActiveSelf()) << "still fading out";
    Frames(4);
    EXPECT_FLOAT_EQ(group->Alpha, 0);
    EXPECT_FALSE(screen.Object().ActiveSelf());
    EXPECT_FALSE(Find(0, 0)->Active);
}

TEST_F(ShippedScreensTest, ShowingTapToStartAgainWhileItFadesOutCancelsTheFadeAndFadesItIn) {
    Request(0, 0);
    Frames(5);
    Request(0, NoScreenID);
    Frame();
    ECSUIScreen& screen = *Find(0, 0)->Screen.Get();
    Request(0, 0);
    // Long enough for either fade to end: a fade-out left running would have deactivated the
    // object by now.
    Frames(5);
    EXPECT_TRUE(screen.Object().ActiveSelf());
    EXPECT_FLOAT_EQ(screen.Object().GetComponent<ui::CanvasGroup>()->Alpha, 1);
}

} // namespace
} // namespace wh::uicore::test
