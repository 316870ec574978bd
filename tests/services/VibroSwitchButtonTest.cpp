/*
 * Presses the vibration toggle button in a running scene and checks the switch, the stored number,
 * the two looks and the pop animation. The application container is built first with the installer
 * that provides VibroSettings, and buttons built later use that setting. A press flips and saves
 * it, swaps the looks and starts a scale tween that moves on with engine frames. The last test
 * leaves the container out to show what a button does without the setting.
 */
#include "services/VibroSwitchButton.h"
#include "app/MonoContainer.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Tween.h"
#include "services/VibroSettings.h"
#include "services/VibroSettingsInstaller.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace wh::services {
namespace {

// The init scene's application container with the vibration installer, and toggle buttons on screens
// built after it.
class VibroSwitchButtonTest : public ::testing::Test {
protected:
    void SetUp() override { prefs::Prefs::SetStore(store); }
    void TearDown() override {
        // The engine goes first, so the scene is torn down while the test store is still in place.
        // The runtime and tweens references dangle from here on.
        engine.reset();
        prefs::Prefs::ResetStore();
    }

    // Call this before AddButton, since the button looks for the setting in the application
    // container while it is being built.
    void InstallContainer() {
        runtime.BeginBuild();
        auto& container = runtime.CreateObject("AppContainer").AddComponent<app::AppContainer>();
        // The installer is added before the build ends, so that it is in the list when the
        // container installs.
        container.SOInstallers().push_back(&installer);
        runtime.EndBuild();
    }
    // Plain pointers into the scene, which owns the objects; they are valid only as long as the
    // engine lives.
    struct Button {
        VibroSwitchButton* Switch = nullptr;
        scene::SceneObject* Active = nullptr;
        scene::SceneObject* Inactive = nullptr;
        float Scale() const { return Switch->GetTransform().LocalScale().x; }
        // Both views are checked, so with both visible or both hidden neither ShowsOn nor ShowsOff
        // is true.
        bool ShowsOn() const { return Active->ActiveSelf() && !Inactive->ActiveSelf(); }
        bool ShowsOff() const { return !Active->ActiveSelf() && Inactive->ActiveSelf(); }
    };
    Button AddButton() {
        runtime.BeginBuild();
        Button b;
        scene::SceneObject& object = runtime.CreateObject("VibroButton");
        b.Active = &runtime.CreateObject("On", &object);
        b.Inactive = &runtime.CreateObject("Off", &object);
        b.Switch = &object.AddComponent<VibroSwitchButton>();
        // The views are assigned before EndBuild, so the button can already show the right look
        // when the build ends.
        b.Switch->_activeView = b.Active;
        b.Switch->_inActiveView = b.Inactive;
        runtime.EndBuild();
        return b;
    }
    static void Press(const Button& b) { b.Switch->OnPointerDown({}); }

    prefs::MemoryStore store;
    VibroSettingsInstaller installer;
    // Held by pointer so that TearDown can destroy it early, and declared before the two services
    // that are installed on it.
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    scene::Runtime& runtime = scene::Runtime::Install(*engine);
    tween::TweenManager& tweens = tween::TweenManager::Install(*engine);
};

TEST_F(VibroSwitchButtonTest, FreshInstallShowsTheActiveLook) {
    InstallContainer();
    const Button b = AddButton();
    EXPECT_TRUE(VibroSettings::VibroEnabled());
    EXPECT_TRUE(b.ShowsOn());
    // Showing the default does not store it.
    EXPECT_FALSE(store.HasKey(VibroSettings::Key));
}

TEST_F(VibroSwitchButtonTest, PressFlipsTheSwitchSavesItAndSwapsTheLooks) {
    InstallContainer();
    const Button b = AddButton();
    Press(b);
    EXPECT_FALSE(VibroSettings::VibroEnabled());
    EXPECT_EQ(store.GetInt(VibroSettings::Key, -5), 0);
    EXPECT_GE(store.SaveCount(), 1);
    EXPECT_TRUE(b.ShowsOff());
    Press(b);
    EXPECT_TRUE(VibroSettings::VibroEnabled());
    EXPECT_EQ(store.GetInt(VibroSettings::Key, -5), 1);
    EXPECT_TRUE(b.ShowsOn());
}

TEST_F(VibroSwitchButtonTest, StoredOffShowsTheInactiveLook) {
    // Only a stored 1 counts as on, so 2 reads as off just as 0 would.
    store.SetInt(VibroSettings::Key, 2);
    InstallContainer();
    EXPECT_TRUE(AddButton().ShowsOff());
}

TEST_F(VibroSwitchButtonTest, EachPressRestartsThePopFromItsTopAndItNeverGrowsFurther) {
    InstallContainer();
    const Button b = AddButton();
    Press(b);
    // The press itself sets the top scale; no frame has run yet.
    EXPECT_FLOAT_EQ(b.Scale(), VibroSwitchButton::PopScale);
    float largest = b.Scale();
    // Five frames of 0.02 s make 0.1 s, which is partway through the pop, so the scale must lie
    // strictly between 1 and PopScale.
    for (int i = 0; i < 5; ++i) {
        engine->Frame(0.02f);
        largest = std::max(largest, b.Scale());
    }
    EXPECT_LT(b.Scale(), VibroSwitchButton::PopScale);
    EXPECT_GT(b.Scale(), 1.0f);
    Press(b); // while the first pop runs
    // The second press goes back to exactly PopScale. Scaling up from the current, already
    // enlarged size would overshoot it, which the running maximum would also catch.
    EXPECT_FLOAT_EQ(b.Scale(), VibroSwitchButton::PopScale);
    // Fifteen frames make 0.3 s, well past the 0.2 s that the pop takes.
    for (int i = 0; i < 15; ++i) {
        engine->Frame(0.02f);
        largest = std::max(largest, b.Scale());
    }
    EXPECT_FLOAT_EQ(b.Scale(), 1.0f) << "back at unit scale 0.2 s after the last press";
    EXPECT_LE(largest, VibroSwitchButton::PopScale);
    EXPECT_EQ(tweens.ActiveCount(), 0u) << "the first pop was killed, not left to finish";
}

TEST_F(VibroSwitchButtonTest, TwoButtonsAgreeOnceEachHasRefreshed) {
    InstallContainer();
    const Button first = AddButton();
    const Button second = AddButton();
    Press(first);
    EXPECT_TRUE(first.ShowsOff());
    // The second button is refreshed by hand; the test says nothing about its look before that.
    second.Switch->UpdateView();
    EXPECT_TRUE(second.ShowsOff());
}

TEST_F(VibroSwitchButtonTest, WithoutTheSettingInstalledTheButtonSaysSoAndIgnoresPresses) {
    // Capturing starts before the button is built, because that is when the message is logged.
    LogCapture log;
    const Button b = AddButton();
    EXPECT_TRUE(
        log.Contains("VibroSwitchButton on 'VibroButton': the application container holds no VibroSettings"));
    // The switch is static and may hold what an earlier test left, so the check compares it with
    // its value before the press and not with a fixed one.
    const bool before = VibroSettings::VibroEnabled();
    Press(b);
    EXPECT_EQ(VibroSettings::VibroEnabled(), before);
    EXPECT_FALSE(store.HasKey(VibroSettings::Key));
    // An ignored press does not start the pop either.
    EXPECT_FLOAT_EQ(b.Scale(), 1.0f);
}

} // namespace
} // namespace wh::services
