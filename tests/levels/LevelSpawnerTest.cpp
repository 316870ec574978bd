/*
 * Checks levels that are loaded as templates by address, from the request to the removal of the
 * level before. The fixture writes a small asset folder and catalog, and a test starts the
 * systems, places a request signal and runs frames until the spawned signal appears. The load
 * lives in a component on its own entity and the level's objects on tagged entities, so most
 * checks count entities. Since a copied load handle shares its load, tests keep copies to see when
 * the spawner lets go. Failures are read from the captured log.
 */
#include "LevelsTestSupport.h"

#include "app/TimeService.h"
#include "engine/anim/Anim.h"
#include "engine/assets/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ecs/Ecs.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiSystem.h"
#include "game/core/RegisterCoreTypes.h"
#include "game/core/ViewComponents.h"
#include "levels/AddressableLevelSpawner.h"
#include "levels/LevelSpawnerProvider.h"
#include "levels/RegisterTypes.h"
#include "levels/SpawnedLevelCleanupSystem.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace wh::levels {
namespace {

namespace fs = std::filesystem;
using testing::RecordingLoadingView;
using testing::Write;

// A world with the "LevelSpawner" group over a throw-away asset folder; frames advance the engine clock
// and run the group with the time record filled as the game's time system does.
class LevelSpawnerTest : public testing::PrefsFixture {
protected:
    void SetUp() override {
        PrefsFixture::SetUp();
        // The registry is shared by all tests of the process, so these two registrations must run
        // only once, whichever test comes first.
        static bool registered = false;
        if (!registered) {
            registered = true;
            ui::RegisterTypes(serial::Registry::Global());
            anim::RegisterTypes(serial::Registry::Global());
        }
        game::RegisterCoreTypes(serial::Registry::Global());
        levels::RegisterTypes(serial::Registry::Global());
        root = fs::temp_directory_path() / ("wh_levels_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        // A: a level with two bound objects and an inactive one; B: nothing bound.
        Write(root / "levels/A.json", R"({"objects": [
            {"id": 1, "name": "A", "parent": null, "components": [{"type": "ViewElement"}]},
            {"id": 2, "name": "Bound", "parent": 1, "components": [{"type": "ViewElement"}]},
            {"id": 3, "name": "Hidden", "parent": 1, "active": false, "components": [{"type": "ViewElement"}]},
            {"id": 4, "name": "Deep", "parent": 2, "components": [{"type": "ViewElement"}]}]})");
        Write(root / "levels/B.json",
              R"({"objects": [{"id": 1, "name": "B", "parent": null, "components": []}]})");
        // "L/Broken" has a catalog entry, but its file is never written: the address resolves and
        // the load then fails.
        Write(root / "catalog.json", R"({"addresses": {"L/A": "levels/A.json", "L/B": "levels/B.json",
            "L/Broken": "levels/Missing.json"}})");

        engine = std::make_unique<Engine>();
        scene::Runtime::Install(*engine);
        scene::SceneManager::Install(*engine);
        assets::AssetManager::Install(*engine, root.string(), serial::Registry::Global(), false);
        anim::AnimService::Install(*engine);
        ui::UiSystem::Install(*engine);
        collection.SetAssetIdentity("config/Test", "Test");
        // Requests name a level by its index here: 0 is L/A, 1 is L/B and 2 the one that fails.
        collection.Levels = {"L/A", "L/B", "L/Broken"};
    }
    void TearDown() override {
        world.reset();
        engine.reset();
        fs::remove_all(root);
        PrefsFixture::TearDown();
    }

    // The view may be null, and most tests run without one. Needs the services from SetUp and has
    // to come before Request and Frame, since it makes the world and the pipeline they use.
    void Start(LevelLoadingView* view = nullptr) {
        world = std::make_unique<ecs::World>();
        pipeline = std::make_unique<ecs::Systems>(*world);
        scene::SceneObject& o = Engine::CurrentService<scene::Runtime>().CreateObject("LevelSpawner");
        auto& provider = o.AddComponent<LevelSpawnerProvider>();
        provider._levels = &collection;
        provider._levelLoadingView = view;
        ecs::Systems endFrame(*world, "EndFrame");
        pipeline->Add(provider.GetSystems(*world, endFrame, *pipeline));
        pipeline->Inject<app::TimeService>(time);
        pipeline->Init();
    }
    void Frame() {
        engine->Frame(1.0f / 60.0f);
        // Copied after the engine has advanced and before the systems run, so that they measure
        // their waiting time with the current frame included.
        time.Time = static_cast<float>(engine->Time().Time);
        pipeline->Run();
    }
    void Request(int32_t level) { world->Get<SpawnLevelSignal>(world->NewEntity()).LevelID = level; }
    template <class... T> int Count() { return ecs::Filter<ecs::Inc<T...>>(*world).Count(); }
    // Runs frames until a level spawns; returns how many ran, or -1.
    int RunUntilSpawned(int limit = 60) {
        for (int i = 1; i <= limit; ++i) {
            Frame();
            if (Count<LevelSpawnedSignal>() > 0) return i;
        }
        return -1;
    }
    // One address per load entity, whether pending, failed or spawned. A list with a single entry
    // therefore also proves that no replaced load is left over.
    std::vector<std::string> Addresses() {
        std::vector<std::string> out;
        ecs::Filter<ecs::Inc<AddressableLevelAsset>> f(*world);
        for (int i = 0; i < f.Count(); ++i) out.push_back(f.Get1(i).TargetAddres);
        return out;
    }

    fs::path root;
    std::unique_ptr<Engine> engine;
    LevelsCollection collection;
    app::TimeService time;
    std::unique_ptr<ecs::World> world;
    std::unique_ptr<ecs::Systems> pipeline;
};

TEST_F(LevelSpawnerTest, LoadedTemplateWaitsForTheMinimumTimeWhileTheBarRamps) {
    auto& view =
        Engine::CurrentService<scene::Runtime>().CreateObject("View").AddComponent<RecordingLoadingView>();
    Start(&view);
    Request(0);
    Frame();
    // Taken after the frame that handled the request, since the minimum time is measured from
    // there.
    const float requestedAt = time.Time;
    EXPECT_EQ(view.Calls, (std::vector<std::string>{"Show"}));
    const int frames = RunUntilSpawned();
    ASSERT_GT(frames, 0);
    // Together the two bounds pin the spawn to the first frame past the minimum: the time is over
    // it now and was not one frame earlier.
    EXPECT_GT(time.Time - requestedAt, AddressableLevelSpawner::MinimumLoadSeconds);
    EXPECT_LE(time.Time - requestedAt - 1.0f / 60.0f, AddressableLevelSpawner::MinimumLoadSeconds);
    EXPECT_EQ(view.Calls, (std::vector<std::string>{"Show", "Hide"}));
    // The spawning frame reports no progress, hence one value fewer than frames.
    ASSERT_EQ(view.Progress.size(), static_cast<size_t>(frames - 1));
    for (size_t i = 0; i < view.Progress.size(); ++i) {
        // The bar is the share of 0.3 s that has passed: about 0.056 after one frame, 0.5 after
        // nine.
        const float elapsed = static_cast<float>(i + 1) / 60.0f;
        EXPECT_NEAR(view.Progress[i], elapsed / 0.3f, 1e-3f) << "frame " << i;
    }
}

TEST_F(LevelSpawnerTest, SpawnBindsActiveViewElementsDepthFirstAndTagsEveryEntity) {
    Start();
    Request(0);
    ASSERT_GT(RunUntilSpawned(), 0);
    // The root entity, then one per active view element: A, Bound, Deep (Hidden is inactive).
    EXPECT_EQ(Count<LevelEntityTag>(), 4);
    // Equal counts mean that no entity has a view without the tag, which would leave it behind
    // when the level is cleaned up.
    EXPECT_EQ(Count<LevelEntityTag>(), Count<game::UnityView>());
    std::vector<std::string> bound;
    ecs::Filter<ecs::Inc<game::UnityView, LevelEntityTag>> views(*world);
    for (int i = 0; i < views.Count(); ++i) bound.push_back(views.Get1(i).SceneObject->Name());
    // "A" comes twice, once for the level's root entity and once for the view element on the same
    // object. "Deep" follows "Bound" because it is its child.
    EXPECT_EQ(bound, (std::vector<std::string>{"A", "A", "Bound", "Deep"}));
    // The extra parentheses keep the commas between the template arguments from splitting the
    // macro's own arguments.
    EXPECT_EQ((Count<AddressableLevelAsset, AssetSpawnedTag, LevelSpawnedSignal>()), 1);
    EXPECT_EQ(Count<CleanEntityTag>(), 0) << "the first request marks nothing";
    Frame();
    EXPECT_EQ(Count<LevelSpawnedSignal>(), 0);
    EXPECT_EQ(Count<LevelEntityTag>(), 4) << "nothing to clean up after the first level";
}

TEST_F(LevelSpawnerTest, TemplateWithoutViewElementsYieldsOnlyTheRootEntity) {
    Start();
    Request(1);
    ASSERT_GT(RunUntilSpawned(), 0);
    EXPECT_EQ(Count<LevelEntityTag>(), 1);
}

TEST_F(LevelSpawnerTest, RequestsOfOneRunStartOneLoadForTheLastAndAreAllRemoved) {
    Start();
    // Both signals are in the world before the systems run once, so a single run has to choose
    // between them.
    Request(0);
    Request(1);
    Frame();
    EXPECT_EQ(Addresses(), (std::vector<std::string>{"L/B"}));
    EXPECT_EQ(Count<SpawnLevelSignal>(), 0);
}

// The old level is only marked when the next request arrives and stays until the new one is there,
// so the road is not empty during the load. The entities, the load, the template and the objects
// all go in the frame of the spawn.
TEST_F(LevelSpawnerTest, NextLevelReplacesThePreviousOneInTheFrameItSpawns) {
    Start();
    Request(0);
    ASSERT_GT(RunUntilSpawned(), 0);
    ecs::Filter<ecs::Inc<game::UnityView>> views(*world);
    // The first view is the root entity's, so this refers to the root object of the old level.
    const scene::ObjectRef oldRoot = views.Get1(0).SceneObject;
    ecs::Filter<ecs::Inc<AddressableLevelAsset>> loads(*world);
    const assets::LoadHandle oldLoad = loads.Get1(0).Handle; // a copy shares the load
    Request(1);
    Frame();
    EXPECT_EQ(Count<CleanEntityTag>(), 5) << "the old asset entity and the old level's four entities";
    EXPECT_TRUE(oldLoad.IsValid()) << "held until the next level spawns";
    ASSERT_GT(RunUntilSpawned(), 0);
    EXPECT_EQ(Count<CleanEntityTag>(), 0);
    EXPECT_EQ(Count<LevelEntityTag>(), 1);
    EXPECT_EQ(Addresses(), (std::vector<std::string>{"L/B"}));
    // Destruction has two steps: in this frame the object is flagged but can still be reached
    // through the reference, and the reference turns null after the next engine frame.
    EXPECT_TRUE(oldRoot->IsDestroyed());
    EXPECT_FALSE(oldLoad.IsValid()) << "the old level's load was released";
    EXPECT_EQ(Engine::CurrentService<assets::AssetManager>().Store().Find("L/A"), nullptr)
        << "and its template unloaded";
    EXPECT_NE(Engine::CurrentService<assets::AssetManager>().Store().Find("L/B"), nullptr);
    engine->Frame(1.0f / 60.0f);
    EXPECT_FALSE(oldRoot);
}

// The level's entities going with the world (a restart) let go of its load too.
TEST_F(LevelSpawnerTest, LoadStillHeldWhenTheWorldGoesIsReleased) {
    Start();
    Request(0);
    ASSERT_GT(RunUntilSpawned(), 0);
    ecs::Filter<ecs::Inc<AddressableLevelAsset>> loads(*world);
    const assets::LoadHandle load = loads.Get1(0).Handle;
    ASSERT_TRUE(load.IsValid());
    // The pipeline goes before the world it was built on. With the world go its components, and
    // the copy kept here shows that the load was released along with them.
    pipeline.reset();
    world.reset();
    EXPECT_FALSE(load.IsValid());
    EXPECT_EQ(assets::Assets::UnloadUnused(), 1u) << "nothing holds the level's template any more";
}

// The spawner's line carries the resolver's reason, not only its own generic failure.
TEST_F(LevelSpawnerTest, UnresolvableAddressesLogTheResolversReason) {
    Write(
        root / "catalog.json",
        R"({"addresses": {"L/Escape": "../outside.json", "L/Absolute": "/etc/passwd", "L/Folder": "levels"}})");
    std::string error;
    // Reads the rewritten catalog into the store that is already running. The new text has no
    // "L/Broken", yet the last case expects its path from SetUp, so the test relies on earlier
    // entries being kept.
    ASSERT_TRUE(Engine::CurrentService<assets::AssetManager>().Store().LoadCatalog(error)) << error;
    collection.Levels = {"L/Escape", "L/Absolute", "L/Nowhere", "L/Folder", "L/Broken"};
    struct Case {
        int32_t Level;
        std::string Reason;
    };
    const std::vector<Case> cases = {
        {0, "cannot load \"L/Escape\": its catalog path \"../outside.json\" leaves the asset folder"},
        {1, "cannot load \"L/Absolute\": its catalog path \"/etc/passwd\" leaves the asset folder"},
        {2, "cannot load \"L/Nowhere\": the address is not in the catalog"},
        {3, "cannot load \"L/Folder\": assets/levels: is a folder, not a file"},
        {4, "cannot load \"L/Broken\": assets/levels/Missing.json: does not exist"},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Reason);
        // A fresh capture for each case, so that every case sees only its own lines although all
        // of them share one world.
        LogCapture log;
        Request(c.Level);
        EXPECT_EQ(RunUntilSpawned(10), -1);
        std::vector<std::string> spawner;
        // Only the spawner's own errors are collected; error lines from elsewhere do not count
        // towards the one expected.
        for (const LogLine& l : log.Lines())
            if (l.Level == LogLevel::Error && l.Text.find("LevelSpawner") != std::string::npos)
                spawner.push_back(l.Text);
        ASSERT_EQ(spawner.size(), 1u);
        // The line break at the end is part of the match, so a reason with more text after it
        // would not pass.
        EXPECT_NE(spawner[0].find("Reason: " + c.Reason + "\n"), std::string::npos) << spawner[0];
    }
}

TEST_F(LevelSpawnerTest, FailedLoadIsReportedOnceNamingTheAddressAndNeverSpawns) {
    auto& view =
        Engine::CurrentService<scene::Runtime>().CreateObject("View").AddComponent<RecordingLoadingView>();
    Start(&view);
    // A good level comes first, so that there is something standing when the next load fails.
    Request(0);
    ASSERT_GT(RunUntilSpawned(), 0);
    LogCapture log;
    Request(2);
    // The failed load stays in the world for 30 frames, and the single error below shows that it
    // is not reported again in each of them.
    EXPECT_EQ(RunUntilSpawned(30), -1);
    std::vector<std::string> errors;
    for (const LogLine& l : log.Lines())
        if (l.Level == LogLevel::Error && l.Text.find("LevelSpawner") != std::string::npos)
            errors.push_back(l.Text);
    ASSERT_EQ(errors.size(), 1u);
    // A result of 0 from rfind with start 0 means that the text begins with this prefix.
    EXPECT_EQ(errors[0].rfind("<color=darkblue>LevelSpawner:</color> Addresables load operation failed "
                              "<color=red>FailedAdress: L/Broken</color>\n",
                              0),
              0u);
    EXPECT_EQ(errors[0].substr(errors[0].size() - 2), "\n\n");
    EXPECT_EQ(view.Calls.back(), "Show") << "the loading view stays up";
    // Marked entities are removed when a level spawns. As this load fails, the four of level A
    // stay, and the player keeps the old level.
    EXPECT_EQ((Count<LevelEntityTag, CleanEntityTag>()), 4) << "the previous level stays, marked";

    // A new request replaces the failed load, which is dropped without another report.
    log.Clear();
    Request(1);
    ASSERT_GT(RunUntilSpawned(), 0);
    // Extra frames after the spawn give a late second report of the dropped load time to show up.
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(Addresses(), (std::vector<std::string>{"L/B"}));
    EXPECT_EQ(Count<LevelEntityTag>(), 1);
    int spawnerErrors = 0;
    for (const LogLine& l : log.Lines())
        if (l.Level == LogLevel::Error && l.Text.find("LevelSpawner") != std::string::npos) ++spawnerErrors;
    EXPECT_EQ(spawnerErrors, 0);
}

// Unloading follows a spawn only: in runs without LevelSpawnedSignal an unheld template stays cached.
TEST_F(LevelSpawnerTest, UnusedTemplatesAreUnloadedOnlyInTheRunALevelSpawns) {
    Start();
    assets::AssetManager& manager = Engine::CurrentService<assets::AssetManager>();
    // Loaded past the spawner, so no level entity holds it, and this handle alone decides when the
    // template is free.
    assets::LoadHandle spare = assets::Assets::LoadTemplateAsync("L/B");
    for (int i = 0; i < 5 && !spare.IsDone(); ++i) Frame();
    ASSERT_TRUE(spare.IsDone());
    spare.Release();
    serial::Template* spareTemplate = nullptr;
    for (serial::Template* t : manager.Store().Templates())
        if (t->Address() == "L/B") spareTemplate = t;
    ASSERT_NE(spareTemplate, nullptr);
    const size_t cached = manager.Store().Templates().size();
    // These frames run without any request, so the released template has to remain in the store.
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(manager.Store().Templates().size(), cached) << "no spawn, no unload";
    Request(0);
    ASSERT_GT(RunUntilSpawned(), 0);
    // Only pointers are compared. The spare template may already be gone, so nothing may be read
    // through spareTemplate here.
    for (const serial::Template* t : manager.Store().Templates())
        EXPECT_NE(t, spareTemplate) << "the unheld template went";
}

// A load whose handle was let go elsewhere has no template left: it is reported like a failed load and
// never announced as spawned.
TEST_F(LevelSpawnerTest, LoadWhoseTemplateWasReleasedElsewhereIsReportedAndNeverSpawns) {
    Start();
    LogCapture log;
    Request(0);
    Frame();
    ecs::Filter<ecs::Inc<AddressableLevelAsset>> loads(*world);
    ASSERT_EQ(loads.Count(), 1);
    assets::LoadHandle copy = loads.Get1(0).Handle;
    // At most three frames, far less than the minimum time, so the release below hits a load that
    // is finished but not yet spawned.
    for (int i = 0; i < 3 && !copy.IsDone(); ++i) Frame();
    ASSERT_TRUE(copy.IsDone());
    // The copy shares the load with the spawner's handle, so releasing it here takes the template
    // from the spawner as well.
    copy.Release();
    EXPECT_EQ(RunUntilSpawned(30), -1);
    EXPECT_EQ(Count<LevelEntityTag>(), 0);
    EXPECT_EQ(Count<AssetSpawnedTag>(), 0);
    // All errors are counted here, so the report must be the only one and must not repeat during
    // the 30 frames.
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("FailedAdress: L/A</color>"));
}

// A request while another load is pending replaces it: the newest request names the level the game now
// wants (the level number may have moved on), and two levels must never stand on the road side by side.
// The abandoned load is released; the new one waits its own minimum time.
class PendingLoadTest : public LevelSpawnerTest {
protected:
    // Requests `first`, two frames later `second`, and checks that only `address` loads and spawns, once.
    void SecondRequestWins(int32_t first, int32_t second, const std::string& address, int entities) {
        // The second request arrives while the first is still within its minimum time, and a frame
        // later only one load may exist. `entities` is the count the winning level leaves, its
        // root entity included.
        Start();
        Request(first);
        Frame();
        Frame();
        Request(second);
        Frame();
        EXPECT_EQ(Addresses(), (std::vector<std::string>{address}));
        int spawns = 0;
        int firstSpawn = -1;
        for (int i = 1; i <= 60; ++i) {
            Frame();
            if (Count<LevelSpawnedSignal>() > 0 && firstSpawn < 0) firstSpawn = i;
            // Adds up the signals of all 60 frames, so a second spawn would push the sum past 1,
            // and so would a signal that lasted longer than its frame.
            spawns += Count<LevelSpawnedSignal>();
        }
        EXPECT_EQ(spawns, 1);
        // 17 frames are about 0.28 s, counted after the frame that took the second request. A
        // clock still running from the first request would end two frames sooner.
        EXPECT_GE(firstSpawn, 17) << "the minimum load time counts from the newest request";
        EXPECT_EQ(Count<LevelEntityTag>(), entities);
        EXPECT_EQ((Count<AddressableLevelAsset, AssetSpawnedTag>()), 1);
        EXPECT_EQ(Count<AddressableLevelAsset>(), 1);
    }
};

TEST_F(PendingLoadTest, RequestForAnotherLevelWhileOneLoadsReplacesIt) {
    SecondRequestWins(0, 1, "L/B", 1);
}

TEST_F(PendingLoadTest, RequestForTheSameLevelWhileItLoadsSpawnsItOnce) {
    // Level A has four entities, so spawning it for both requests would leave eight.
    SecondRequestWins(0, 0, "L/A", 4);
}

// Needs no world or spawner. The view begins as shown although its object is inactive, so the
// first Show only activates the object and plays nothing; the Show after a Hide plays its state.
TEST_F(LevelSpawnerTest, AnimatedViewIsTakenAsShownAtStart) {
    scene::SceneObject& o = Engine::CurrentService<scene::Runtime>().CreateObject("Loading");
    auto& animator = o.AddComponent<anim::Animator>();
    animator.SetRecording(true);
    auto& view = o.AddComponent<AnimatedLevelLoadingView>();
    view._animator = &animator;
    o.SetActive(false);
    view.Show();
    EXPECT_TRUE(o.ActiveSelf()) << "shown means active";
    EXPECT_TRUE(animator.Recorded().empty()) << "no show state for a view already taken as shown";
    view.Hide();
    view.Show();
    std::vector<std::string> plays;
    // The animator records other kinds of events too, so only the played states are compared, in
    // order.
    for (const anim::AnimatorEvent& e : animator.Recorded())
        if (e.Type == anim::AnimatorEvent::Kind::Play) plays.push_back(std::string(e.Name()));
    EXPECT_EQ(plays, (std::vector<std::string>{"Hide", "Show"}));
    EXPECT_TRUE(view.Shown());
}

} // namespace
} // namespace wh::levels
