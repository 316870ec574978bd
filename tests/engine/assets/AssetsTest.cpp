/*
 * Loads templates and scenes from real files in a temporary folder and checks results, error
 * texts, progress and lifetimes. The fixture writes a default set of files; a test may replace
 * some, then calls Install, requests a load and steps the engine until the handle or operation is
 * done. Each fixture test runs twice, once with a loader thread and once with loading sliced into
 * main-thread frames, and must behave the same both ways. Scene tests build on the same fixture
 * and add a build list. Plain death tests at the end check that services installed in the wrong
 * order, or used before installation, stop the program with a clear message.
 */
#include "engine/assets/Assets.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace wh::assets {
namespace {

using scene::SceneObject;

// Component with one field of each kind these tests need: a plain number, a reference to another
// object and a reference to a template asset.
struct Spinner : scene::Behaviour {
    float Speed = 1;
    // In a file this is the id of an object in the same template; in an instance it must point to
    // that instance's own copy of the object.
    scene::ObjectRef Target;
    // A live object holding this reference keeps the template loaded, even when no handle does.
    serial::AssetRef<serial::Template> Effect;
    // Counts the OnCreated calls. It is not registered, so a file cannot set it and the count
    // comes from the callback alone.
    int Created = 0;
    void OnCreated() override { ++Created; }
};

// The names given here are the type and field names used in the JSON files below.
void Register(serial::Registry& r) {
    r.Behaviour<Spinner>("Spinner")
        .Field("Speed", &Spinner::Speed)
        .Field("Target", &Spinner::Target)
        .Field("Effect", &Spinner::Effect);
}

// An engine with the runtime, scene manager, asset manager and scene loader over a temp asset folder.
// The parameter chooses a loader thread or main-thread slices.
class AssetsTest : public ::testing::TestWithParam<bool> {
protected:
    AssetsTest() {
        Register(registry);
        // The process id together with the fixture's address keeps test processes running side by
        // side out of each other's folders.
        root = std::filesystem::temp_directory_path() / ("wh_assets_" + std::to_string(::getpid()) + "_" +
                                                         std::to_string(reinterpret_cast<uintptr_t>(this)));
        // Both parts of the name can come round again, so leftovers of an interrupted run are
        // cleared first.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "assets");
        // Three entries are meant to fail: Gone has no file, Broken is cut off in the middle, and
        // Escape points outside the asset folder.
        Write("catalog.json", R"({"addresses": {
            "Levels/One": "levels/One.json", "Levels/Gone": "levels/Gone.json", "Levels/Broken": "levels/Broken.json",
            "Levels/Escape": "../outside.json", "Effects/Spark": "templates/Spark.json"}})");
        // Two objects, the coin and its mesh child, with a reference from the first to the second.
        // There is no catalog entry for this template: a level can instance it by path, but a
        // direct request for that path is refused.
        Write("templates/Coin.json", R"({"objects": [
            {"id": 1, "name": "Coin", "components": [{"type": "Spinner", "Speed": 2, "Target": {"ref": 2}}]},
            {"id": 2, "name": "Mesh", "parent": 1}]})");
        Write("templates/Spark.json", R"({"objects": [{"id": 1, "name": "Spark"}]})");
        // One root with two coins of two objects each, so an instance has five objects. Only the
        // first coin overrides Speed.
        Write("levels/One.json", R"({"objects": [
            {"id": 1, "name": "LevelOne"},
            {"id": 2, "parent": 1, "template": "templates/Coin", "overrides": [{"component": "Spinner", "fields": {"Speed": 7}}]},
            {"id": 3, "parent": 1, "template": "templates/Coin"}]})");
        // The text is 31 characters long and stops where a value should follow, so the parser
        // reports its error at column 32.
        Write("levels/Broken.json", R"({"objects": [{"id": 1, "name": )");
        // The file outside really exists, so the Escape case can fail only because of where its
        // path leads, not because nothing is there.
        std::ofstream(root / "outside.json") << R"({"objects": [{"id": 1}]})";
    }
    ~AssetsTest() override { std::filesystem::remove_all(root); }

    // Replaces a file of the same name, which is how tests change the default set. The stream
    // closes before the function returns, so the text is complete on disk by then.
    void Write(const std::string& path, const std::string& text) {
        const auto full = root / "assets" / path;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full) << text;
    }
    // The order is fixed: the asset manager needs the scene runtime, and the scene loader needs
    // both the scene manager and the asset manager. It is a separate call, not part of the
    // constructor, so that a test can change files first.
    void Install() {
        engine = std::make_unique<Engine>();
        runtime = &scene::Runtime::Install(*engine);
        manager = &scene::SceneManager::Install(*engine);
        assets = &AssetManager::Install(*engine, (root / "assets").string(), registry, GetParam());
        loader = &SceneLoader::Install(*engine);
    }
    // Returns the number of frames run, at least one, or -1 after 2000. The tests ignore the
    // result and assert on the handle afterwards, so a load that hangs fails there instead of
    // blocking the run.
    template <class Done> int FramesUntil(Done done) {
        // `done` is asked once per frame, after the frame.
        for (int frames = 1; frames <= 2000; ++frames) {
            engine->Frame(1.0f / 60);
            if (done()) return frames;
            // Gives a loader thread real time to work: 2000 frames would otherwise pass in
            // moments. The waits add up to at least 0.4 s.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return -1;
    }

    // Declared before the engine and so destroyed after it, since the asset manager is handed this
    // registry.
    serial::Registry registry;
    std::filesystem::path root;
    std::unique_ptr<Engine> engine;
    // These four point at services inside the engine and are valid only between Install and
    // engine.reset().
    scene::Runtime* runtime = nullptr;
    scene::SceneManager* manager = nullptr;
    AssetManager* assets = nullptr;
    SceneLoader* loader = nullptr;
};

TEST_P(AssetsTest, TemplateLoadsAsynchronouslyAndInstantiates) {
    Install();
    LoadHandle h = Assets::LoadTemplateAsync("Levels/One");
    EXPECT_TRUE(h.IsValid());
    EXPECT_EQ(h.Status(), LoadStatus::None);
    EXPECT_FALSE(h.IsDone()) << "objects are only ever built in a frame, on the main thread";
    EXPECT_EQ(h.Result(), nullptr);
    float last = h.PercentComplete();
    // Progress may stand still but must not fall. The lambda returns a value, so it uses EXPECT:
    // the ASSERT macros work only in functions returning void.
    FramesUntil([&] {
        EXPECT_GE(h.PercentComplete(), last);
        last = h.PercentComplete();
        return h.IsDone();
    });
    ASSERT_TRUE(h.IsDone());
    ASSERT_EQ(h.Status(), LoadStatus::Succeeded) << h.Error();
    EXPECT_EQ(h.PercentComplete(), 1.0f);
    EXPECT_EQ(h.Error(), "");
    serial::Template* t = h.Result();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->AssetName(), "One");
    // A template is a built set of objects kept inactive; what runs in the scene is the copy made
    // by Instantiate.
    EXPECT_FALSE(t->Root()->ActiveInHierarchy());

    SceneObject& level = Assets::Instantiate(*t);
    EXPECT_EQ(level.Name(), "LevelOne");
    ASSERT_EQ(level.Children().size(), 2u);
    auto* first = level.Children()[0]->GetComponent<Spinner>();
    auto* second = level.Children()[1]->GetComponent<Spinner>();
    // The override reaches only the coin that carries it; the other keeps the 2 from the coin
    // file.
    EXPECT_EQ(first->Speed, 7);
    EXPECT_EQ(second->Speed, 2);
    // The stored id 2 has become the mesh under this very coin, not the one in the template or
    // under the other coin.
    EXPECT_EQ(first->Target.Get(), level.Children()[0]->Children()[0]);
    // One call per instance: building the template and copying it must not add a second.
    EXPECT_EQ(first->Created, 1);
    EXPECT_EQ(runtime->ActiveScene(), level.GetScene());

    // A second request for a loaded template completes at once with the same template.
    LoadHandle again = Assets::LoadTemplateAsync("Levels/One");
    EXPECT_TRUE(again.IsDone());
    EXPECT_EQ(again.Result(), t);
}

// One load that must fail. Name only labels the trace; Error is the complete text expected, so a
// change of wording has to be made here as well.
struct FailCase {
    const char* Name;
    const char* Address;
    std::string Error;
};

TEST_P(AssetsTest, FailedLoadsNameTheAddressAndLeaveNothing) {
    const FailCase cases[] = {
        {"UnknownAddress", "Levels/Nine", "cannot load \"Levels/Nine\": the address is not in the catalog"},
        {"FileMissing", "Levels/Gone",
         "cannot load \"Levels/Gone\": assets/levels/Gone.json: does not exist"},
        {"Malformed", "Levels/Broken",
         "cannot load \"Levels/Broken\": assets/levels/Broken.json: malformed JSON at line 1, column 32: "
         "syntax error "
         "while parsing value - unexpected end of input; expected '[', '{', or a literal"},
        {"EscapesTheFolder", "Levels/Escape",
         "cannot load \"Levels/Escape\": its catalog path \"../outside.json\" leaves the asset folder"},
        {"PathIsNotAnAddress", "templates/Coin",
         "cannot load \"templates/Coin\": the address is not in the catalog"},
    };
    Install();
    LogCapture capture;
    // Taken before the first request, to show that no load leaves half-built objects behind.
    const size_t objects = runtime->ObjectCount();
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.Name);
        LoadHandle h = Assets::LoadTemplateAsync(c.Address);
        // Runs at least one frame, which does no harm to a load that failed as soon as it was
        // requested.
        FramesUntil([&] { return h.IsDone(); });
        ASSERT_TRUE(h.IsDone());
        EXPECT_EQ(h.Status(), LoadStatus::Failed);
        EXPECT_EQ(h.Error(), c.Error);
        EXPECT_EQ(h.Result(), nullptr);
        // A failed load reports full progress too, so a loading bar that waits for 1 does not
        // hang.
        EXPECT_EQ(h.PercentComplete(), 1.0f);
        h.Release();
    }
    EXPECT_EQ(runtime->ObjectCount(), objects);
    EXPECT_EQ(assets->Store().Count(), 0u);
}

// Each is refused before anything is read, with what the path is: a folder would once end the game with
// a buffer sized from its "length", a pipe would block the loader for ever.
TEST_P(AssetsTest, PathsThatAreNotFilesAreRefusedWithTheReason) {
    namespace fs = std::filesystem;
    Write("catalog.json", R"({"addresses": {
        "Folder": "levels/Folder.json", "Pipe": "levels/Pipe.json", "Dangling": "levels/Dangling.json",
        "Loop": "levels/Loop.json", "Device": "levels/Device.json", "UsesPipe": "levels/UsesPipe.json"}})");
    // An ordinary file that instances a pipe as its template, so the check has to cover nested
    // paths as well as requested ones. The message then gives the place in the level that asked
    // for it.
    Write("levels/UsesPipe.json", R"({"objects": [{"id": 1, "template": "templates/Pipe"}]})");
    const fs::path dir = root / "assets";
    fs::create_directories(dir / "levels" / "Folder.json");
    ASSERT_EQ(::mkfifo((dir / "levels" / "Pipe.json").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo((dir / "templates" / "Pipe.json").c_str(), 0644), 0);
    // A link may be created without its target. The first leads to a name that is not there, the
    // second to itself, and the two must be told apart in the message.
    fs::create_symlink(dir / "levels" / "Nowhere.json", dir / "levels" / "Dangling.json");
    fs::create_symlink(dir / "levels" / "Loop.json", dir / "levels" / "Loop.json");
    fs::create_symlink("/dev/null", dir / "levels" / "Device.json");
    const FailCase cases[] = {
        {"Folder", "Folder", "cannot load \"Folder\": assets/levels/Folder.json: is a folder, not a file"},
        {"Fifo", "Pipe", "cannot load \"Pipe\": assets/levels/Pipe.json: is a named pipe (FIFO), not a file"},
        {"DanglingLink", "Dangling",
         "cannot load \"Dangling\": assets/levels/Dangling.json: is a symbolic link to a file that does not "
         "exist"},
        {"LinkLoop", "Loop", "cannot load \"Loop\": assets/levels/Loop.json: is a symbolic link loop"},
        {"Device", "Device", "cannot load \"Device\": assets/levels/Device.json: is a device, not a file"},
        {"FifoTemplate", "UsesPipe",
         "cannot load \"UsesPipe\": assets/levels/UsesPipe.json: /objects/0/template: cannot load "
         "\"templates/Pipe\": no catalog entry, and assets/templates/Pipe.json is a named pipe (FIFO), not a "
         "file"},
    };
    Install();
    LogCapture capture;
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.Name);
        LoadHandle h = Assets::LoadTemplateAsync(c.Address);
        FramesUntil([&] { return h.IsDone(); });
        ASSERT_TRUE(h.IsDone());
        EXPECT_EQ(h.Status(), LoadStatus::Failed);
        EXPECT_EQ(h.Error(), c.Error);
        h.Release();
    }
    EXPECT_EQ(assets->Store().Count(), 0u);

    // A scene of the build list and an additive scene by name get the same reasons.
    fs::create_directories(dir / "scenes" / "Hollow.scene.json");
    // This fixture writes no build list, so the name falls through to
    // assets/scenes/<name>.scene.json. The operation has already failed when it is returned,
    // without a frame.
    SceneOperation op = loader->LoadSceneAdditiveAsync("Hollow");
    EXPECT_TRUE(op.Failed());
    EXPECT_EQ(op.Error(), "cannot load scene \"Hollow\": no scene named \"Hollow\" in the build list, and "
                          "assets/scenes/Hollow.scene.json is a folder, not a file");
}

// The folder as the caller gave it names the files in messages, not always "assets/".
TEST_P(AssetsTest, MessagesNameFilesUnderTheFolderAsGiven) {
    engine = std::make_unique<Engine>();
    runtime = &scene::Runtime::Install(*engine);
    manager = &scene::SceneManager::Install(*engine);
    // Files are still read from the temporary folder; the last argument changes only how messages
    // name it. Its trailing slash must not be doubled in the text.
    assets = &AssetManager::Install(*engine, (root / "assets").string(), registry, GetParam(), "my/content/");
    LoadHandle h = Assets::LoadTemplateAsync("Levels/Gone");
    FramesUntil([&] { return h.IsDone(); });
    EXPECT_EQ(h.Error(), "cannot load \"Levels/Gone\": my/content/levels/Gone.json: does not exist");
}

TEST_P(AssetsTest, ReleasedTemplatesAreUnloadedAndCollectedWithinBudget) {
    Install();
    LoadHandle h = Assets::LoadTemplateAsync("Levels/One");
    LoadHandle shared = h; // copies share the one load
    FramesUntil([&] { return h.IsDone(); });
    ASSERT_EQ(h.Status(), LoadStatus::Succeeded) << h.Error();
    SceneObject& level = Assets::Instantiate(*h.Result());
    scene::ObjectRef levelRef = level;
    const size_t withLevel = runtime->ObjectCount();

    // The level template is held; only the coin template it instanced is unreferenced.
    EXPECT_EQ(Assets::UnloadUnused(), 1u);
    EXPECT_EQ(assets->Store().Find("templates/Coin"), nullptr);
    EXPECT_TRUE(Assets::CollectStep(0.1));
    EXPECT_EQ(runtime->ObjectCount(), withLevel - 3) << "the coin template: its holder, Coin and Mesh";

    // The copy and h are one handle on one load, so releasing either ends both. Separate requests
    // behave differently, as the next test shows.
    shared.Release();
    EXPECT_FALSE(h.IsValid());
    EXPECT_EQ(h.Result(), nullptr) << "a released handle no longer hands out its template";
    h.Release(); // idempotent
    EXPECT_EQ(Assets::UnloadUnused(), 1u);
    // Unloading takes the template out of use and queues its objects; CollectStep destroys them in
    // slices within the given seconds. The loop below ends only if a step with no time at all
    // still destroys something.
    EXPECT_EQ(assets->PendingCollection(), 1u);
    // A zero budget still makes progress, one slice at a time.
    int steps = 1;
    while (!Assets::CollectStep(0.0)) ++steps;
    EXPECT_GE(steps, 1);
    EXPECT_EQ(assets->Store().Count(), 0u);
    EXPECT_TRUE(levelRef) << "instances outlive their template";
    EXPECT_EQ(runtime->ObjectCount(), 5u) << "only the instance is left: the level, two coins, two meshes";
}

// A second request for an address still loading joins the pending load: one read and parse, one template,
// held once per handle; a handle released while the load runs holds nothing once it is done.
TEST_P(AssetsTest, LoadsOfAnAddressStillLoadingShareOnePendingOperation) {
    Install();
    // Three requests before any frame runs, so the later two find the first still pending.
    LoadHandle first = Assets::LoadTemplateAsync("Levels/One");
    LoadHandle second = Assets::LoadTemplateAsync("Levels/One");
    LoadHandle dropped = Assets::LoadTemplateAsync("Levels/One");
    EXPECT_FALSE(second.IsDone());
    EXPECT_EQ(assets->PendingLoads(), 1u) << "one operation, so the file is read once";
    // Let go while the load is still running: the finished template must be retained twice, not
    // three times, or it could not be unloaded at the end.
    dropped.Release();
    FramesUntil([&] { return first.IsDone(); });
    ASSERT_EQ(first.Status(), LoadStatus::Succeeded) << first.Error();
    EXPECT_TRUE(second.IsDone()) << "done in the same frame";
    EXPECT_EQ(assets->PendingLoads(), 0u);
    serial::Template* t = first.Result();
    EXPECT_EQ(second.Result(), t);
    EXPECT_EQ(dropped.Result(), nullptr);
    EXPECT_EQ(t->RetainCount(), 2u) << "the two handles still held";

    first.Release();
    EXPECT_TRUE(second.IsValid()) << "separate requests are not copies: releasing one keeps the other";
    // Both templates are loaded, but the level is still held by the second handle, so just one is
    // unloaded.
    EXPECT_EQ(Assets::UnloadUnused(), 1u) << "only the coin template it instanced goes";
    EXPECT_EQ(assets->Store().Find("Levels/One"), t);
    second.Release();
    EXPECT_EQ(Assets::UnloadUnused(), 1u);
    EXPECT_EQ(assets->Store().Find("Levels/One"), nullptr);
}

TEST_P(AssetsTest, TemplatesReferencedByLiveObjectsStayLoaded) {
    Write(
        "levels/Fx.json",
        R"({"objects": [{"id": 1, "components": [{"type": "Spinner", "Effect": {"asset": "Effects/Spark"}}]}]})");
    // Replaces the whole catalog before Install, so only these two addresses exist in this test.
    Write("catalog.json",
          R"({"addresses": {"Levels/Fx": "levels/Fx.json", "Effects/Spark": "templates/Spark.json"}})");
    Install();
    LoadHandle h = Assets::LoadTemplateAsync("Levels/Fx");
    FramesUntil([&] { return h.IsDone(); });
    ASSERT_EQ(h.Status(), LoadStatus::Succeeded) << h.Error();
    SceneObject& instance = Assets::Instantiate(*h.Result());
    // With the handle gone, nothing holds the level template. The spark is still referred to by
    // the Effect field of the live instance.
    h.Release();
    // The level template goes; the spark stays, since the live instance refers to it.
    EXPECT_EQ(Assets::UnloadUnused(), 1u);
    Assets::CollectStep(0.1);
    // The reference must still lead to the template in the store, and that template must still be
    // usable after the collection.
    serial::Template* spark = instance.GetComponent<Spinner>()->Effect.Get();
    ASSERT_EQ(assets->Store().Find("Effects/Spark"), spark);
    EXPECT_EQ(Assets::Instantiate(*spark).Name(), "Spark");
    // The frame lets the destruction take effect, and with it the last reference to the spark
    // goes. The copy of the spark made above lives on, but a copy does not hold its template.
    runtime->Destroy(instance);
    engine->Frame(1.0f / 60);
    EXPECT_EQ(Assets::UnloadUnused(), 1u);
}

TEST_P(AssetsTest, ABrokenNestedTemplateFailsTheLoadNamingItsFile) {
    Write("templates/Coin.json",
          R"({"objects": [{"id": 1, "components": [{"type": "Spinner", "Speed": "fast"}]}]})");
    Install();
    LogCapture capture;
    LoadHandle h = Assets::LoadTemplateAsync("Levels/One");
    FramesUntil([&] { return h.IsDone(); });
    EXPECT_EQ(h.Status(), LoadStatus::Failed);
    // The message names the file at fault first and then the place that instanced it. Index 1 is
    // the second object of the level, the first of its two coins.
    EXPECT_EQ(h.Error(),
              "cannot load \"Levels/One\": assets/templates/Coin.json: /objects/0/components/0/Speed: "
              "expected a number, got \"fast\" (instanced at assets/levels/One.json: /objects/1/template)");
    // One bad part fails the whole load: neither the coin nor the level is kept, and no object of
    // either is left.
    EXPECT_EQ(assets->Store().Count(), 0u);
    EXPECT_EQ(runtime->ObjectCount(), 0u);
}

TEST_P(AssetsTest, HandlesOutliveTheManagerSafely) {
    Install();
    LoadHandle loaded = Assets::LoadTemplateAsync("Levels/One");
    FramesUntil([&] { return loaded.IsDone(); });
    ASSERT_EQ(loaded.Status(), LoadStatus::Succeeded) << loaded.Error();
    // No frame runs between these requests and the reset, so the three handles are caught in three
    // stages: finished, still pending and already failed.
    LoadHandle pending = Assets::LoadTemplateAsync("Effects/Spark");
    LoadHandle failed = Assets::LoadTemplateAsync("Levels/Nine");

    engine.reset(); // the manager, its store and every template go
    EXPECT_EQ(Engine::FindCurrentService<AssetManager>(), nullptr);
    EXPECT_EQ(Engine::FindCurrentService<SceneLoader>(), nullptr)
        << "no dangling scene loader after tear-down";
    EXPECT_EQ(loaded.Result(), nullptr) << "the template died with the manager";
    // Status and error text belong to the handle's own record and survive the manager; the
    // template does not, so Result turns null while the status stays Succeeded.
    EXPECT_EQ(loaded.Status(), LoadStatus::Succeeded);
    EXPECT_FALSE(pending.IsDone());
    EXPECT_EQ(failed.Error(), "cannot load \"Levels/Nine\": the address is not in the catalog");
    loaded.Release(); // must not touch the destroyed template (asan checks)
    pending.Release();
    failed.Release();
    EXPECT_FALSE(loaded.IsValid());
}

// ---- scenes
// ------------------------------------------------------------------------------------------------

class SceneLoaderTest : public AssetsTest {
protected:
    // The base constructor has already made the folder and the coin template that Level1 uses.
    // Init and Game are in the build list; Level1 and Bad are not and can be reached only by name.
    SceneLoaderTest() {
        Write("build.json", R"({"scenes": ["scenes/Init.scene.json", "scenes/Game.scene.json"]})");
        Write("scenes/Init.scene.json", R"({"objects": [{"id": 1, "name": "App"}]})");
        Write("scenes/Game.scene.json",
              R"({"objects": [{"id": 1, "name": "Main", "components": [{"type": "Spinner"}]}]})");
        // Four roots, the last an instance of the coin template under a name of its own. The
        // unload test counts on there being four.
        Write("scenes/Level1.scene.json", R"({"objects": [{"id": 1, "name": "A"}, {"id": 2, "name": "B"},
            {"id": 3, "name": "C"}, {"id": 4, "name": "D", "template": "templates/Coin"}]})");
        Write("scenes/Bad.scene.json", R"({"objects": [{"id": 1, "components": [{"type": "Nope"}]}]})");
    }
    // The names in the loader's own order, which is the order the expectations compare.
    std::vector<std::string> LoadedNames() const {
        std::vector<std::string> names;
        for (scene::Scene* s : loader->LoadedScenes()) names.push_back(s->Name());
        return names;
    }
};

TEST_P(SceneLoaderTest, BuildListScenesLoadByIndexReplacing) {
    Install();
    EXPECT_EQ(manager->BuildSceneCount(), 2);
    EXPECT_EQ(*manager->BuildSceneName(1), "Game");
    // Indices follow build.json, and a scene is named after its file without .scene.json. The load
    // is finished when the call returns, with no frame run, and the scene before it is gone.
    ASSERT_TRUE(manager->LoadSceneNow(0));
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Init"}));
    ASSERT_TRUE(manager->LoadSceneNow(1));
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Game"}));
    EXPECT_NE(runtime->ActiveScene()->Find("Main")->GetComponent<Spinner>(), nullptr);
}

TEST_P(SceneLoaderTest, AdditiveLoadAndUnloadReportProgressAndTheSceneList) {
    Install();
    ASSERT_TRUE(manager->LoadSceneNow(1));
    scene::Scene* main = runtime->ActiveScene();

    SceneOperation load = loader->LoadSceneAdditiveAsync("Level1");
    EXPECT_FALSE(load.IsDone());
    // A scene still loading is not listed, so nobody can find it half built.
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Game"}));
    float last = 0;
    FramesUntil([&] {
        EXPECT_GE(load.Progress(), last);
        last = load.Progress();
        return load.IsDone();
    });
    ASSERT_TRUE(load.IsDone());
    EXPECT_FALSE(load.Failed()) << load.Error();
    EXPECT_EQ(load.Progress(), 1.0f);
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Game", "Level1"}));
    EXPECT_EQ(runtime->ActiveScene(), main) << "an additive load leaves the active scene alone";
    scene::Scene* level = loader->FindLoaded("Level1");
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->Roots().size(), 4u);
    // The root that came from the template has been created once, just like an object written out
    // in the scene file.
    EXPECT_EQ(level->Roots()[3]->GetComponent<Spinner>()->Created, 1);
    EXPECT_TRUE(loader->SetActiveScene("Level1"));
    EXPECT_EQ(runtime->ActiveScene(), level);

    // One root per frame spreads the four roots over several frames, which makes the steps of the
    // progress visible.
    loader->UnloadRootsPerFrame = 1;
    SceneOperation unload = loader->UnloadSceneAsync("Level1");
    // Starts with the value before any frame. The lambda leaves out the frame in which the unload
    // finishes, so the list ends at 0.75 and holds no 1.
    std::vector<float> progress{unload.Progress()};
    FramesUntil([&] {
        if (!unload.IsDone()) {
            EXPECT_EQ(LoadedNames().size(), 2u) << "the scene stays listed until it is unloaded";
            progress.push_back(unload.Progress());
        }
        return unload.IsDone();
    });
    ASSERT_TRUE(unload.IsDone());
    EXPECT_FALSE(unload.Failed());
    EXPECT_EQ(progress, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f}));
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Game"}));
    // The unloaded scene was the active one, so the remaining scene has to take its place.
    EXPECT_EQ(runtime->ActiveScene(), main);
}

TEST_P(SceneLoaderTest, FailedAdditiveLoadsLeaveNoScene) {
    Install();
    ASSERT_TRUE(manager->LoadSceneNow(0));
    LogCapture capture;
    const size_t objects = runtime->ObjectCount();
    // Both are requested before a frame runs. The unknown name fails at once, while the bad file
    // must be read first and fails during the frames that follow.
    SceneOperation bad = loader->LoadSceneAdditiveAsync("Bad");
    SceneOperation missing = loader->LoadSceneAdditiveAsync("Nowhere");
    EXPECT_TRUE(missing.IsDone());
    FramesUntil([&] { return bad.IsDone(); });
    EXPECT_TRUE(bad.Failed());
    EXPECT_EQ(bad.Error(),
              "cannot load scene \"Bad\": assets/scenes/Bad.scene.json: /objects/0/components/0/type: "
              "unknown component type \"Nope\"");
    EXPECT_TRUE(missing.Failed());
    EXPECT_EQ(missing.Error(),
              "cannot load scene \"Nowhere\": no scene named \"Nowhere\" in the build list, and no "
              "file assets/scenes/Nowhere.scene.json");
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Init"}));
    // Neither failure may leave objects behind, nor disturb the scene that was loaded before.
    EXPECT_EQ(runtime->ObjectCount(), objects);
    // Unloading by a name that is not loaded gives an operation that has already failed; the same
    // text goes to the log for callers who drop the operation.
    SceneOperation notLoaded = loader->UnloadSceneAsync("Level1");
    EXPECT_TRUE(notLoaded.Failed());
    EXPECT_EQ(notLoaded.Error(), "cannot unload scene \"Level1\": it is not loaded");
    EXPECT_TRUE(capture.Contains("cannot unload scene \"Level1\": it is not loaded"));
    EXPECT_TRUE(capture.Contains("cannot load scene \"Nowhere\""));
}

TEST_P(SceneLoaderTest, UnloadOvertakenByAReplacingLoadLeavesTheNewSceneAlone) {
    Install();
    ASSERT_TRUE(manager->LoadSceneNow(0));
    SceneOperation load = loader->LoadSceneAdditiveAsync("Level1");
    FramesUntil([&] { return load.IsDone(); });
    ASSERT_FALSE(load.Failed()) << load.Error();
    // The unload targets the first scene; the replacing load frees both before the unload gets a frame,
    // and the new scene may well be given the freed scene's memory.
    SceneOperation unload = loader->UnloadSceneAsync("Init");
    ASSERT_TRUE(manager->LoadSceneNow(1));
    // The overtaken unload still has to finish, or whoever waits for it would wait for ever. It
    // must do so without touching Game, even if that scene sits at the old address.
    FramesUntil([&] { return unload.IsDone(); });
    EXPECT_TRUE(unload.IsDone());
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Game"}));
    EXPECT_NE(runtime->ActiveScene()->Find("Main"), nullptr)
        << "the unload destroyed the new scene's objects";
}

// The parameter is handed to AssetManager::Install: true for the loader thread, false for
// main-thread slices. The lambda turns it into a readable ending for the test name.
INSTANTIATE_TEST_SUITE_P(LoaderThread, AssetsTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return p.param ? "Thread" : "MainThread";
                         });
// Needed although the fixture derives from AssetsTest: parameterised tests are instantiated per
// suite, and without this the scene tests would not run.
INSTANTIATE_TEST_SUITE_P(LoaderThread, SceneLoaderTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return p.param ? "Thread" : "MainThread";
                         });

} // namespace
} // namespace wh::assets

namespace wh::assets {
namespace {

// Installation order and use before installation are contracts of the caller.
TEST(AssetsDeathTest, AssetManagerBeforeTheSceneRuntime) {
    Engine engine;
    serial::Registry registry;
    // The statement runs in a child process, so its abort does not end the test program.
    // GoogleTest runs suites whose names end in DeathTest before the others, while no loader
    // thread has been started yet.
    EXPECT_DEATH(AssetManager::Install(engine, "assets", registry, false), "install the scene runtime first");
}

TEST(AssetsDeathTest, SceneLoaderBeforeTheAssetManager) {
    Engine engine;
    scene::Runtime::Install(engine);
    // The scene manager is there and only the asset manager is absent, so one of the two named in
    // the message is enough to stop the installation.
    scene::SceneManager::Install(engine);
    EXPECT_DEATH(SceneLoader::Install(engine), "install the asset manager and the scene manager first");
}

TEST(AssetsDeathTest, CurrentWithNothingInstalled) {
    // The two lookups differ: FindCurrentService returns null when nothing is installed,
    // CurrentService ends the program and names the type. Code that may run without an engine
    // needs the first.
    ASSERT_EQ(Engine::FindCurrentService<AssetManager>(), nullptr);
    EXPECT_DEATH(Engine::CurrentService<AssetManager>(),
                 "engine service not installed: wh::assets::AssetManager");
    ASSERT_EQ(Engine::FindCurrentService<SceneLoader>(), nullptr);
    EXPECT_DEATH(Engine::CurrentService<SceneLoader>(),
                 "engine service not installed: wh::assets::SceneLoader");
}

} // namespace
} // namespace wh::assets
