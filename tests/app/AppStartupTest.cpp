/*
 * Drives the startup component and the frame-rate component through an engine stepped by hand with
 * chosen frame lengths. The fixture registers two build scenes: index 0 creates the AppStartup,
 * index 1 only counts its loads. The startup tests advance frames and read the active scene's
 * index to see when the switch happened.
 */
#include "app/AppStartup.h"
#include "app/FPSLocker.h"
#include "engine/core/Engine.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

#include <gtest/gtest.h>

namespace wh::app {
namespace {

class AppStartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager.SetBuildScene(0, "Init", [this](scene::Scene&, std::string&) {
            startup = &runtime.CreateObject("startup").AddComponent<AppStartup>();
            return true;
        });
        manager.SetBuildScene(1, "Game", [this](scene::Scene&, std::string&) {
            ++gameLoads;
            return true;
        });
        ASSERT_TRUE(manager.LoadSceneNow(0));
    }
    // -1 means no active scene, which differs from both registered indexes.
    int ActiveIndex() const { return runtime.ActiveScene() ? runtime.ActiveScene()->BuildIndex() : -1; }

    Engine engine;
    // Must follow engine: members are initialised in declaration order and both installs take the
    // engine.
    scene::Runtime& runtime = scene::Runtime::Install(engine);
    scene::SceneManager& manager = scene::SceneManager::Install(engine);
    AppStartup* startup = nullptr;
    int gameLoads = 0;
};

TEST_F(AppStartupTest, LoadsTheGameScene089SecondsAfterItsFirstFrame) {
    for (float dt : {0.01f, 1.0f / 60.0f, 0.05f}) {
        // Loading scene 0 again runs its builder, which points startup at a new component, so each
        // frame length is measured from a fresh delay.
        ASSERT_TRUE(manager.LoadSceneNow(0));
        gameLoads = 0;
        engine.Frame(dt); // the first frame of this startup schedules the load
        const double first = engine.Time().Time;
        EXPECT_TRUE(startup->LoadStarted());
        for (int i = 0; i < 200; ++i) {
            engine.Frame(dt);
            const double elapsed = engine.Time().Time - first;
            // Frames within 0.0001 s of the limit go unchecked, because summed steps can land on
            // either side: 89 steps of 0.01 s make about 0.89 s.
            if (elapsed < 0.89 - 1e-4) {
                ASSERT_EQ(ActiveIndex(), 0) << "dt " << dt << " elapsed " << elapsed;
            } else if (elapsed > 0.89 + 1e-4) {
                ASSERT_EQ(ActiveIndex(), 1) << "dt " << dt << " elapsed " << elapsed;
            }
        }
        EXPECT_EQ(gameLoads, 1) << "dt " << dt;
    }
}

TEST_F(AppStartupTest, DelayStartsAtTheFirstFrameEvenWhenItComesLate) {
    engine.Frame(0.3f);
    engine.Frame(0.3f);
    engine.Frame(0.3f); // 0.6 s after the first frame: not yet
    EXPECT_EQ(ActiveIndex(), 0);
    engine.Frame(0.3f); // 0.9 s
    EXPECT_EQ(ActiveIndex(), 1);
}

TEST_F(AppStartupTest, SecondInitCallbackDoesNothing) {
    engine.Frame(0.1f);
    for (int i = 0; i < 5; ++i) engine.Frame(0.1f); // 0.6 s
    startup->InitCallback();                        // would push the load to 1.5 s if it re-scheduled
    for (int i = 0; i < 4; ++i) engine.Frame(0.1f); // 1.0 s
    EXPECT_EQ(ActiveIndex(), 1);
    EXPECT_EQ(gameLoads, 1);
}

TEST(FPSLocker, SetsTheFrameRateAndRemovesItself) {
    Engine engine;
    scene::Runtime& runtime = scene::Runtime::Install(engine);
    // Inside the build bracket _targetFPS can be set before the component takes effect; after
    // EndBuild the engine settings are expected without any frame.
    runtime.BeginBuild();
    scene::SceneObject& o = runtime.CreateObject("locker");
    auto& locker = o.AddComponent<FPSLocker>();
    locker._targetFPS = 30;
    runtime.EndBuild();
    EXPECT_FALSE(engine.VSync);
    EXPECT_EQ(engine.TargetFrameRate, 30);
    engine.Frame(0.016f);
    EXPECT_EQ(o.GetComponent<FPSLocker>(), nullptr);
    EXPECT_TRUE(o.Behaviours().empty());
}

} // namespace
} // namespace wh::app
