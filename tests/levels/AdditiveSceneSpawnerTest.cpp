/*
 * Checks levels that are loaded as extra scenes beside a main scene. The first tests cover the
 * configuration alone: its text form and the shuffled order of its names. The others write a small
 * asset folder, install the engine services over it and run the spawner's systems in an ecs world.
 * There a request is an entity with a signal, frames carry it through waiting, unloading and
 * loading, and a spawned signal marks the end. The tests follow that path from outside, by the
 * loading view's progress, the loaded scenes and the number of level entities.
 */
#include "LevelsTestSupport.h"

#include "app/TimeService.h"
#include "engine/anim/Anim.h"
#include "engine/assets/Assets.h"
#include "engine/core/Engine.h"
#include "engine/ecs/Ecs.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiSystem.h"
#include "game/core/RegisterCoreTypes.h"
#include "levels/AdditiveSceneLoadSpawner.h"
#include "levels/LevelSpawnerProvider.h"
#include "levels/RegisterTypes.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace wh::levels {
namespace {

namespace fs = std::filesystem;
using testing::RecordingLoadingView;
using testing::Write;

// Writing puts a semicolon after every name, the last one too. Reading splits at semicolons, trims
// white space and line breaks, and drops blank pieces, so a text with no name in it changes
// nothing instead of emptying the list.
TEST(AdditiveSceneModeSpawnConfig, TextFormTerminatesEveryNameAndReadsBackTrimmed) {
    AdditiveSceneModeSpawnConfig config;
    EXPECT_EQ(config.ToConfigString(), "");
    config.SceneNames = {"A", "B", "C"};
    EXPECT_EQ(config.ToConfigString(), "A;B;C;");

    config.ApplyConfigFromString(config.ToConfigString());
    EXPECT_EQ(config.SceneNames, (std::vector<std::string>{"A", "B", "C"}))
        << "the round trip restores the list";

    // This splits into five pieces, of which the second and the fourth are blank and go. "City"
    // counts although no semicolon follows it.
    config.ApplyConfigFromString(" Forest ;;\tDesert\n; ;City");
    EXPECT_EQ(config.SceneNames, (std::vector<std::string>{"Forest", "Desert", "City"}));

    for (const char* empty : {"", ";", " ; ;\t;"}) {
        config.ApplyConfigFromString(empty);
        EXPECT_EQ(config.SceneNames, (std::vector<std::string>{"Forest", "Desert", "City"}))
            << "no name in \"" << empty << "\" leaves the list as it was";
    }
}

class AdditiveShuffleTest : public testing::PrefsFixture {};

// Ids 0 to 3 give the list in its own order. From id 4 on, each block of three ids covers the
// names from index 1 up, so S0 does not come back: ids 4 to 6 are one cycle, 7 to 9 the next.
TEST_F(AdditiveShuffleTest, ListInOrderThenShuffledCyclesFromTheStartIdPersisted) {
    AdditiveSceneModeSpawnConfig config;
    config.SceneNames = {"S0", "S1", "S2", "S3"};
    config._shuffleStartId = 1;
    config.Init();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(config.GetWithShuffle(i), "S" + std::to_string(i));
    for (int cycle = 0; cycle < 3; ++cycle) {
        // A set of three names out of three calls proves that nothing repeats within a cycle; the
        // order inside the cycle is left open.
        std::set<std::string> seen;
        for (int i = 0; i < 3; ++i) seen.insert(config.GetWithShuffle(4 + cycle * 3 + i));
        EXPECT_EQ(seen, (std::set<std::string>{"S1", "S2", "S3"})) << "cycle " << cycle;
    }
    // The shuffle's state lives in the preferences, so these key names are fixed: under a new name
    // the values already stored would not be found.
    EXPECT_TRUE(prefs::Prefs::HasKey("M_LS_SHUFFLE_last_id_value_levels_collection_s"));
    EXPECT_TRUE(prefs::Prefs::HasKey("M_LS_SHUFFLE_last_value_levels_collection_s"));
}

// The main scene with the spawner over two level scenes of a throw-away asset folder.
class AdditiveSceneSpawnerTest : public testing::PrefsFixture {
protected:
    void SetUp() override {
        PrefsFixture::SetUp();
        // The global registry outlives a single test, so the ui and anim types are registered once
        // per process, while the two calls below run for every test.
        static bool registered = false;
        if (!registered) {
            registered = true;
            ui::RegisterTypes(serial::Registry::Global());
            anim::RegisterTypes(serial::Registry::Global());
        }
        game::RegisterCoreTypes(serial::Registry::Global());
        levels::RegisterTypes(serial::Registry::Global());
        // Process id and test name keep test processes that run at the same time out of each
        // other's folders; a leftover of the same name is removed first.
        root = fs::temp_directory_path() / ("wh_additive_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        // The order matters: LoadSceneNow(0) below loads the first scene listed, the main one.
        Write(root / "build.json", R"({"scenes": ["scenes/Main.scene.json", "scenes/LevelA.scene.json",
            "scenes/LevelB.scene.json"]})");
        Write(root / "scenes/Main.scene.json", R"({"objects": [{"id": 1, "name": "Main", "parent": null}]})");
        // Many roots, so that the unload takes several frames.
        std::string many = R"({"objects": [)";
        // Every object except the first is preceded by a comma. The 150 roots carry one view
        // element each, so the tests recognise this level by its 150 entities.
        for (int i = 1; i <= 150; ++i)
            many += (i > 1 ? "," : "") + std::string(R"({"id": )") + std::to_string(i) +
                    R"(, "name": "Bound", "parent": null, "components": [{"type": "ViewElement"}]})";
        Write(root / "scenes/LevelA.scene.json", many + "]}");
        // Two view elements, one of them on an inactive child, so this level yields one entity.
        Write(root / "scenes/LevelB.scene.json", R"({"objects": [
            {"id": 1, "name": "B", "parent": null, "components": [{"type": "ViewElement"}]},
            {"id": 2, "name": "Hidden", "parent": 1, "active": false, "components": [{"type": "ViewElement"}]}]})");
        Write(root / "catalog.json", R"({"addresses": {}})");

        // The engine comes first, as the services are installed into it, and all of them are in
        // place before the main scene is loaded.
        engine = std::make_unique<Engine>();
        runtime = &scene::Runtime::Install(*engine);
        scene::SceneManager::Install(*engine);
        assets::AssetManager::Install(*engine, root.string(), serial::Registry::Global(), false);
        assets::SceneLoader::Install(*engine);
        anim::AnimService::Install(*engine);
        ui::UiSystem::Install(*engine);
        Engine::CurrentService<scene::SceneManager>().LoadSceneNow(0);
        config.SceneNames = {"LevelA", "LevelB"};
    }
    void TearDown() override {
        // Torn down in reverse: the pipeline was built on the world, and the folder goes once the
        // engine that reads from it is gone.
        pipeline.reset();
        world.reset();
        engine.reset();
        fs::remove_all(root);
        PrefsFixture::TearDown();
    }

    // Call once per test, after SetUp and before the first Request or Frame, which need the world
    // and the pipeline made here. The provider gets its mode, config and view before it is asked
    // for its systems, and the time record is injected before Init.
    void Start(SceneSwitchMode mode) {
        config.SwitchMode = mode;
        world = std::make_unique<ecs::World>();
        pipeline = std::make_unique<ecs::Systems>(*world);
        view = &runtime->CreateObject("View").AddComponent<RecordingLoadingView>();
        auto& provider = runtime->CreateObject("LevelSpawner").AddComponent<LevelSpawnerProvider>();
        provider._spawnerMode = LevelSpawnerProvider::LevelSpawnerMode::sceneAdditive;
        provider._additiveSceneSpawnerConfig = &config;
        provider._levelLoadingView = view;
        ecs::Systems endFrame(*world, "EndFrame");
        pipeline->Add(provider.GetSystems(*world, endFrame, *pipeline));
        pipeline->Inject<app::TimeService>(time);
        pipeline->Init();
    }
    // The engine clock moves first and is copied into the time record, so the systems run with
    // this frame's time and not the last one's.
    void Frame() {
        engine->Frame(1.0f / 60.0f);
        time.Time = static_cast<float>(engine->Time().Time);
        pipeline->Run();
    }
    // Only places the signal; nothing reacts before the pipeline runs in the next Frame.
    void Request(int32_t level) { world->Get<SpawnLevelSignal>(world->NewEntity()).LevelID = level; }
    template <class... T> int Count() { return ecs::Filter<ecs::Inc<T...>>(*world).Count(); }
    // Returns the number of frames run, or -1 if no level spawned within the limit. It stops in
    // the very frame of the signal, so callers can still count it and see the state at the spawn.
    int RunUntilSpawned(int limit = 120) {
        for (int i = 1; i <= limit; ++i) {
            Frame();
            if (Count<LevelSpawnedSignal>() > 0) return i;
        }
        return -1;
    }
    std::vector<std::string> LoadedNames() const {
        std::vector<std::string> names;
        for (const auto& s : runtime->LoadedScenes()) names.push_back(s->Name());
        return names;
    }
    const std::string& ActiveName() const { return runtime->ActiveScene()->Name(); }

    fs::path root;
    std::unique_ptr<Engine> engine;
    scene::Runtime* runtime = nullptr;
    AdditiveSceneModeSpawnConfig config;
    app::TimeService time;
    std::unique_ptr<ecs::World> world;
    std::unique_ptr<ecs::Systems> pipeline;
    RecordingLoadingView* view = nullptr;
};

// The bar has three ranges: waiting up to 0.2, unloading between 0.2 and 0.5, loading from 0.5 to
// 1. With no earlier level, no value may fall in the middle range.
TEST_F(AdditiveSceneSpawnerTest, FirstLevelWaitsThenLoadsWithoutAnUnloadStage) {
    Start(SceneSwitchMode::KeepMainSceneAsActive);
    Request(0);
    ASSERT_GT(RunUntilSpawned(), 0);
    EXPECT_EQ(view->Calls, (std::vector<std::string>{"Show", "Hide"}));
    ASSERT_FALSE(view->Progress.empty());
    for (float p : view->Progress) {
        const bool waiting = p <= 0.2f + 1e-6f;
        const bool loading = p >= 0.5f - 1e-6f && p <= 1.0f;
        EXPECT_TRUE(waiting || loading) << p << ": no unload stage on the first level";
    }
    // One frame is about 0.0167 s, so the first value has to come from the start of the wait.
    EXPECT_LE(view->Progress.front(), 0.02f);
    float waited = 0;
    for (float p : view->Progress)
        if (p <= 0.2f + 1e-6f) waited = std::max(waited, p);
    // The bound is about 0.167, that is, 0.2 less two frames.
    EXPECT_GT(waited, 0.2f - 2.0f / 60.0f) << "the wait fills the bar to 0.2, a frame short at most";
    EXPECT_TRUE(std::is_sorted(view->Progress.begin(), view->Progress.end()));
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Main", "LevelA"}));
    EXPECT_EQ(Count<LevelEntityTag>(), 150) << "one entity per view element, none for the scene";
    EXPECT_EQ(Count<AdditiveSceneLoadOperation>(), 0);
    EXPECT_EQ(ActiveName(), "Main");
}

TEST_F(AdditiveSceneSpawnerTest, LevelChangeClearsAfterTheWaitThenUnloadsThenLoads) {
    Start(SceneSwitchMode::SetLevelSceneAsActive);
    Request(0);
    ASSERT_GT(RunUntilSpawned(), 0);
    EXPECT_EQ(ActiveName(), "LevelA") << "the level scene becomes active once it is loaded";
    // The second load must start with an empty record: values left from the first, which end near
    // 1, would break the sorted check at the end.
    Frame();
    view->Progress.clear();

    Request(1);
    const float requestedAt = time.Time;
    bool sawMainActiveWhileUnloading = false;
    int spawnedAfter = -1;
    // The entity count tells where the change stands: 150 means the old level is still there, 0
    // that it has been cleared, and the new level brings 1 together with the signal.
    for (int i = 1; i <= 120 && spawnedAfter < 0; ++i) {
        Frame();
        if (Count<LevelEntityTag>() == 150)
            EXPECT_LE(time.Time - requestedAt, 0.2f + 1e-4f) << "cleared late";
        else if (Count<LevelSpawnedSignal>() == 0) {
            EXPECT_EQ(Count<LevelEntityTag>(), 0)
                << "old entities go after 0.2 s, new ones come with the signal";
            // The old level's scene was the active one, so the main scene has to take over while
            // it is unloaded.
            if (ActiveName() == "Main") sawMainActiveWhileUnloading = true;
        }
        if (Count<LevelSpawnedSignal>() > 0) spawnedAfter = i;
    }
    ASSERT_GT(spawnedAfter, 0);
    EXPECT_TRUE(sawMainActiveWhileUnloading);
    EXPECT_EQ(ActiveName(), "LevelB");
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Main", "LevelB"}));
    EXPECT_EQ(Count<LevelEntityTag>(), 1) << "the inactive child's element is not collected";

    bool unloadStage = false;
    for (float p : view->Progress) unloadStage |= p > 0.2f + 1e-6f && p < 0.5f - 1e-6f;
    EXPECT_TRUE(unloadStage) << "a change shows the unload stage between 0.2 and 0.5";
    EXPECT_TRUE(std::is_sorted(view->Progress.begin(), view->Progress.end()));
}

// Three requests, each a frame after the one before, so the later two arrive while work is under
// way. The scenes are counted in every frame, because two levels side by side for a single frame
// would already be wrong.
TEST_F(AdditiveSceneSpawnerTest, RequestsDuringALoadNeverStandTwoLevelsSideBySide) {
    Start(SceneSwitchMode::KeepMainSceneAsActive);
    Request(0);
    Frame();
    Request(1);
    Frame();
    Request(0);
    for (int i = 0; i < 200; ++i) {
        Frame();
        int levelScenes = 0;
        // The comparison adds 1 for each loaded scene other than the main one.
        for (const std::string& name : LoadedNames()) levelScenes += name != "Main";
        ASSERT_LE(levelScenes, 1) << "frame " << i;
    }
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Main", "LevelA"})) << "the last request wins";
    EXPECT_EQ(Count<AdditiveSceneLoadOperation>(), 0);
}

} // namespace
} // namespace wh::levels
