/*
 * Checks how a replacing load swaps the active scene, what survives the swap and what a failed
 * load leaves behind. The fixture registers three builders by index: one with a kept and a plain
 * object, one with a single plain object, and one that fails halfway. The builders reach the
 * runtime through the current engine, and the tests run them either at once with LoadSceneNow or
 * through LoadScene followed by an engine frame.
 */
#include "engine/scene/SceneManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"

#include <gtest/gtest.h>

namespace wh::scene {
namespace {

struct Marker : Behaviour {
    static inline int Created = 0;
    void OnCreated() override { ++Created; }
};

class SceneManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The counter is static and outlives the fixture, so a count left by an earlier test would
        // spoil the expected total.
        Marker::Created = 0;
        manager.SetBuildScene(0, "Init", [](Scene& scene, std::string&) {
            SceneObject& o = Engine::CurrentService<Runtime>().CreateObject("app", nullptr, &scene);
            o.AddComponent<Marker>();
            Engine::CurrentService<Runtime>().KeepAcrossLoads(o);
            Engine::CurrentService<Runtime>().CreateObject("init-only", nullptr, &scene);
            return true;
        });
        manager.SetBuildScene(1, "Game", [](Scene& scene, std::string&) {
            Engine::CurrentService<Runtime>().CreateObject("game", nullptr, &scene).AddComponent<Marker>();
            return true;
        });
        // Creates an object before failing, so that the rollback has something to remove.
        manager.SetBuildScene(2, "Broken", [](Scene& scene, std::string& error) {
            Engine::CurrentService<Runtime>().CreateObject("half", nullptr, &scene);
            error = "bad content";
            return false;
        });
    }
    Engine engine;
    Runtime& runtime = Runtime::Install(engine);
    SceneManager& manager = SceneManager::Install(engine);
};

TEST_F(SceneManagerTest, ReplacingLoadHappensAtTheEndOfTheFrame) {
    ASSERT_TRUE(manager.LoadSceneNow(0));
    EXPECT_EQ(runtime.ActiveScene()->Name(), "Init");
    EXPECT_EQ(runtime.ObjectCount(), 2u);
    // Only requests the load: index 0 must stay active until the frame has run.
    manager.LoadScene(1);
    EXPECT_EQ(runtime.ActiveScene()->BuildIndex(), 0);
    engine.Frame(0.016f);
    EXPECT_EQ(runtime.ActiveScene()->BuildIndex(), 1);
    // The scene that holds kept objects is not part of this list.
    ASSERT_EQ(runtime.LoadedScenes().size(), 1u);
    EXPECT_NE(runtime.KeptScene().Find("app"), nullptr);
    EXPECT_EQ(runtime.ActiveScene()->Find("init-only"), nullptr);
    EXPECT_NE(runtime.ActiveScene()->Find("game"), nullptr);
    // One for "app" and one for "game"; building the kept object again would give 3.
    EXPECT_EQ(Marker::Created, 2);
}

TEST_F(SceneManagerTest, LoadCountTellsEveryCompletedReplacingLoad) {
    EXPECT_EQ(manager.LoadCount(), 0u);
    ASSERT_TRUE(manager.LoadSceneNow(1));
    ASSERT_TRUE(manager.LoadSceneNow(1)); // the same scene again is a load too
    EXPECT_EQ(manager.LoadCount(), 2u);
    manager.LoadScene(0);
    EXPECT_EQ(manager.LoadCount(), 2u) << "a requested load counts once it has happened";
    engine.Frame(0.016f);
    EXPECT_EQ(manager.LoadCount(), 3u);
    LogCapture log;
    EXPECT_FALSE(manager.LoadSceneNow(2));
    EXPECT_FALSE(manager.LoadSceneNow(9));
    EXPECT_EQ(manager.LoadCount(), 3u) << "failed loads are not counted";
}

TEST_F(SceneManagerTest, GapInTheBuildListKeepsTheCurrentScene) {
    manager.SetBuildScene(4, "Late", [](Scene&, std::string&) { return true; }); // index 3 stays empty
    ASSERT_TRUE(manager.LoadSceneNow(1));
    LogCapture log;
    EXPECT_FALSE(manager.LoadSceneNow(3));
    EXPECT_TRUE(log.Contains("scene build index 3 is not in the build list"));
    ASSERT_NE(runtime.ActiveScene(), nullptr) << "an unusable index must not unload the running scene";
    EXPECT_NE(runtime.ActiveScene()->Find("game"), nullptr);
}

TEST_F(SceneManagerTest, FailedBuildIsRolledBackAndLogged) {
    ASSERT_TRUE(manager.LoadSceneNow(1));
    LogCapture log;
    EXPECT_FALSE(manager.LoadSceneNow(2));
    EXPECT_TRUE(log.Contains("bad content"));
    // Neither "half" nor the earlier "game" is left: a builder that fails has already cost the
    // running scene, unlike an index without a builder.
    EXPECT_EQ(runtime.ObjectCount(), 0u);
    EXPECT_FALSE(manager.LoadSceneNow(7));
    EXPECT_TRUE(log.Contains("7 is not in the build list"));
}

} // namespace
} // namespace wh::scene
