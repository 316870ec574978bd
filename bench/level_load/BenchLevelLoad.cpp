// Level load: reading, parsing and instantiating a generated level file with references and template
// instances, and the shipped game's way from a level request to its first frame of play.
//
// LoadLevel is one whole load from files: a fresh asset store reads the level and the templates it
// instances, builds the template trees, and the level is instantiated into the scene. ParseLevel,
// BuildLevel and InstantiateLevel are its three parts alone. The public JSON libraries parse the same bytes
// in the same run (nlohmann-json always, simdjson where installed), so ParseLevel's counters are ratios
// that machine load does not move.
#include "app/main/Modules.h"
#include "engine/core/Engine.h"
#include "engine/ecs/Ecs.h"
#include "engine/platform/Modules.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"
#include "engine/serial/AssetStore.h"
#include "engine/serial/Json.h"
#include "game/PlayDriver.h"
#include "levels/LevelComponents.h"
#include "levels/ProgressionInfo.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#ifdef WH_BENCH_SIMDJSON
#include <simdjson.h>
#endif

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

using namespace wh;

enum class Lane { Left, Middle, Right };

struct Mover : scene::Behaviour {
    float Speed = 1;
    Vector3 Direction{0, 0, 1};
    Lane Start = Lane::Middle;
    std::string Tag;
    scene::ObjectRef Target;
    scene::Ref<Mover> Next;
    std::vector<scene::TransformRef> Points;
};

struct Pickup : scene::Behaviour {
    int Value = 1;
    Color Tint;
    scene::ObjectRef Visual;
    scene::Ref<Mover> Spin;
};

void Register(serial::Registry& r) {
    r.Enum<Lane>("Lane", {{"Left", Lane::Left}, {"Middle", Lane::Middle}, {"Right", Lane::Right}});
    r.Behaviour<Mover>("Mover")
        .Field("Speed", &Mover::Speed)
        .Field("Direction", &Mover::Direction)
        .Field("Start", &Mover::Start)
        .Field("Tag", &Mover::Tag)
        .Field("Target", &Mover::Target)
        .Field("Next", &Mover::Next)
        .Field("Points", &Mover::Points);
    r.Behaviour<Pickup>("Pickup")
        .Field("Value", &Pickup::Value)
        .Field("Tint", &Pickup::Tint)
        .Field("Visual", &Pickup::Visual)
        .Field("Spin", &Pickup::Spin);
}

// 2 template files and a level of `count` entries: a root, plain objects with components that refer to
// each other, and (every third entry) template instances, some with overrides.
void WriteAssets(const std::filesystem::path& root, int count) {
    std::filesystem::create_directories(root / "templates");
    std::filesystem::create_directories(root / "levels");
    std::ofstream(root / "templates" / "Coin.json") << R"({"objects": [
      {"id": 1, "name": "Coin", "components": [{"type": "Pickup", "Value": 1, "Tint": "#ffd700", "Visual": {"ref": 2}, "Spin": {"ref": 2}}]},
      {"id": 2, "name": "Mesh", "parent": 1, "transform": {"rotation": [0, 45, 0]},
       "components": [{"type": "Mover", "Speed": 90, "Target": {"ref": 1}}]}]})";
    std::ofstream(root / "templates" / "Gate.json") << R"({"objects": [
      {"id": 1, "name": "Gate", "components": [{"type": "Mover", "Points": [{"ref": 2}, {"ref": 3}]}]},
      {"id": 2, "name": "LeftPost", "parent": 1, "transform": {"position": [-2, 0, 0]}},
      {"id": 3, "name": "RightPost", "parent": 1, "transform": {"position": [2, 0, 0]}}]})";

    std::string level = "{\"objects\": [\n  {\"id\": 1, \"name\": \"Level\"}";
    for (int id = 2; id <= count; ++id) {
        const std::string z = std::to_string(id * 0.5);
        level += ",\n  ";
        if (id % 3 == 0) {
            const bool gate = id % 9 == 0;
            level += "{\"id\": " + std::to_string(id) + ", \"parent\": 1, \"template\": \"templates/" +
                     (gate ? "Gate" : "Coin") + "\", \"transform\": {\"position\": [0, 0, " + z + "]}";
            if (!gate && id % 2 == 0)
                level += ", \"overrides\": [{\"component\": \"Pickup\", \"fields\": {\"Value\": 5}}]";
            level += "}";
        } else {
            const int target = id > 2 ? id - 1 : 1;
            level +=
                "{\"id\": " + std::to_string(id) + ", \"name\": \"Piece" + std::to_string(id) +
                "\", \"parent\": 1, \"layer\": 2, \"transform\": {\"position\": [1, 0, " + z +
                "], \"rotation\": [0, 90, 0], \"scale\": [1, 1, 1]}, \"components\": [{\"type\": \"Mover\", "
                "\"Speed\": 3.5, \"Direction\": [0, 0, 1], \"Start\": \"Left\", \"Tag\": \"road\", "
                "\"Target\": {\"ref\": " +
                std::to_string(target) + "}, \"Points\": [{\"ref\": 1}, {\"ref\": " + std::to_string(target) +
                "}]";
            if (id % 3 == 2 && id > 2) level += ", \"Next\": {\"ref\": " + std::to_string(id - 1) + "}";
            level += "}]}";
        }
    }
    level += "\n]}\n";
    std::ofstream(root / "levels" / "Big.json") << level;
}

// The generated assets of one process, written once.
struct Assets {
    std::filesystem::path Root;
    std::string LevelText;
    Assets() {
        Root = std::filesystem::temp_directory_path() / ("wh_bench_level_" + std::to_string(::getpid()));
        std::filesystem::remove_all(Root);
        WriteAssets(Root, 2000);
        std::ifstream in(Root / "levels" / "Big.json", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        LevelText = text.str();
    }
    ~Assets() { std::filesystem::remove_all(Root); }
};

const Assets& Generated() {
    static Assets assets;
    return assets;
}

template <class F> double MeanSeconds(int runs, F&& f) {
    f(); // warm
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / runs;
}

double OursOnce(const std::string& text) {
    serial::JsonDocument doc;
    std::string error;
    const bool ok = doc.Parse(text, error);
    benchmark::DoNotOptimize(ok);
    return ok ? 1 : 0;
}

void NlohmannOnce(const std::string& text) {
    // Parsing and freeing: a load pays for both.
    nlohmann::json doc = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(doc.size());
}

#ifdef WH_BENCH_SIMDJSON
struct Simdjson {
    simdjson::dom::parser Parser;
    simdjson::padded_string Text;
    explicit Simdjson(const std::string& text) : Text(text) {}
    void Once() {
        simdjson::dom::element doc;
        const auto error = Parser.parse(Text).get(doc);
        benchmark::DoNotOptimize(error);
    }
};
#endif

// Our reader on the level's bytes (parse and free), with the public libraries on the same bytes beside it.
void ParseLevel(benchmark::State& state) {
    const std::string& text = Generated().LevelText;
    for (auto _ : state) OursOnce(text);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    const double ours = MeanSeconds(50, [&] { OursOnce(text); });
    const double nlohmann = MeanSeconds(20, [&] { NlohmannOnce(text); });
    state.counters["ours_ms"] = ours * 1e3;
    state.counters["nlohmann_ms"] = nlohmann * 1e3;
    state.counters["nlohmann_over_ours"] = nlohmann / ours;
#ifdef WH_BENCH_SIMDJSON
    Simdjson simd(text);
    const double simdjson = MeanSeconds(50, [&] { simd.Once(); });
    state.counters["simdjson_ms"] = simdjson * 1e3;
    state.counters["simdjson_over_ours"] = simdjson / ours;
#endif
}

void ParseLevelNlohmann(benchmark::State& state) {
    const std::string& text = Generated().LevelText;
    for (auto _ : state) NlohmannOnce(text);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

#ifdef WH_BENCH_SIMDJSON
void ParseLevelSimdjson(benchmark::State& state) {
    const std::string& text = Generated().LevelText;
    Simdjson simd(text);
    for (auto _ : state) simd.Once();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
#endif

// Reading the level file and parsing it, as a load does (the file system's part included).
void ReadLevelFile(benchmark::State& state) {
    serial::Registry registry;
    serial::AssetStore store(Generated().Root.string(), registry);
    for (auto _ : state) {
        std::string error;
        auto file = store.ReadFile("levels/Big.json", error);
        benchmark::DoNotOptimize(file.get());
    }
}

struct LoadFixture {
    Engine engine;
    scene::Runtime& runtime = scene::Runtime::Install(engine);
    serial::Registry registry;
    scene::Scene& scene = runtime.CreateScene("Game", 1);
    LoadFixture() { Register(registry); }
};

// The template trees built from files already parsed: the part between the parse and the instantiation.
void BuildLevel(benchmark::State& state) {
    const Assets& assets = Generated();
    LoadFixture f;
    serial::ParsedFiles parsed;
    {
        serial::AssetStore reader(assets.Root.string(), f.registry);
        for (const char* path : {"levels/Big.json", "templates/Coin.json", "templates/Gate.json"}) {
            std::string error;
            parsed[path] = reader.ReadFile(path, error);
        }
    }
    for (auto _ : state) {
        auto store = std::make_unique<serial::AssetStore>(assets.Root.string(), f.registry);
        std::string error;
        serial::Template* level = store->LoadTemplate("levels/Big", error, &parsed);
        if (!level) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
}

void InstantiateLevel(benchmark::State& state) {
    LoadFixture f;
    serial::AssetStore store(Generated().Root.string(), f.registry);
    std::string error;
    serial::Template* level = store.LoadTemplate("levels/Big", error);
    if (!level) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        scene::SceneObject& instance = scene::Instantiate(*level->Root(), nullptr, &f.scene);
        benchmark::DoNotOptimize(&instance);
        state.PauseTiming();
        f.runtime.DestroyImmediate(instance);
        state.ResumeTiming();
    }
}

void LoadLevel(benchmark::State& state) {
    const Assets& assets = Generated();
    LoadFixture f;
    size_t objects = 0;
    for (auto _ : state) {
        auto store = std::make_unique<serial::AssetStore>(assets.Root.string(), f.registry);
        std::string error;
        serial::Template* level = store->LoadTemplate("levels/Big", error);
        if (!level) {
            state.SkipWithError(error.c_str());
            break;
        }
        scene::SceneObject& instance = scene::Instantiate(*level->Root(), nullptr, &f.scene);
        benchmark::DoNotOptimize(&instance);
        state.PauseTiming();
        objects = f.runtime.ObjectCount();
        f.runtime.DestroyImmediate(instance);
        store.reset();
        state.ResumeTiming();
    }
    state.counters["objects_alive_at_load"] = static_cast<double>(objects);
}

// ---- the shipped game: from the level request to the first frame of play

// The largest shipped level, by file size; its catalog address.
std::string LargestShippedLevel(int& levelIndex) {
    const std::filesystem::path dir = std::filesystem::path(WH_SOURCE_DIR) / "assets" / "levels";
    std::map<std::string, uintmax_t> sizes;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().extension() == ".json") sizes[entry.path().stem().string()] = entry.file_size();
    std::string largest;
    levelIndex = 0;
    int index = 0;
    for (const auto& [name, size] : sizes) {
        if (largest.empty() || size > sizes[largest]) {
            largest = name;
            levelIndex = index;
        }
        ++index;
    }
    return "Levels/" + largest;
}

// Wall time of the frames from the one that requests the level to the first frame of play after it
// spawned. Headless frames run back to back, so the spawner's 0.3 s minimum (18 frames of game time)
// costs only those frames' own work: what remains is the load, the spawn and the frames around them.
void LevelToPlayable(benchmark::State& state) {
    int levelIndex = 0;
    const std::string address = LargestShippedLevel(levelIndex);
    prefs::MemoryStore prefsStore;
    prefs::Prefs::SetStore(prefsStore);
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        prefs::Prefs::SetInt(levels::ProgressionInfo::CURRENT_LEVEL_SAVE_KEY, levelIndex);
        auto engine = std::make_unique<Engine>();
        platform::ModuleSetup setup;
        setup.AssetRoot = std::string(WH_SOURCE_DIR) + "/assets";
        platform::InstallModules(*engine, setup);
        app::RegisterAllTypes(serial::Registry::Global());
        game::PlayDriver play(*engine);
        engine->Service<input::Input>().SetScreenSize(
            {game::PlayDriver::ScreenWidth, game::PlayDriver::ScreenHeight});
        if (!engine->Service<scene::SceneManager>().LoadSceneNow(0)) {
            state.SkipWithError("the init scene did not load");
            break;
        }
        auto requested = [&] {
            ecs::World* w = play.World();
            return w && ecs::Filter<ecs::Inc<levels::AddressableLevelAsset>>(*w).Count() > 0;
        };
        auto spawned = [&] {
            ecs::World* w = play.World();
            return w && ecs::Filter<ecs::Inc<levels::AssetSpawnedTag>>(*w).Count() > 0;
        };
        double seconds = 0;
        int frames = 0;
        bool counting = false;
        for (int i = 0; i < 2000; ++i) {
            const auto start = Clock::now();
            play.Frame();
            const double frame = std::chrono::duration<double>(Clock::now() - start).count();
            if (!counting && requested()) counting = true;
            if (!counting) continue;
            seconds += frame;
            ++frames;
            if (spawned()) {
                // The first frame of play, with the level in the scene.
                const auto first = Clock::now();
                play.Frame();
                seconds += std::chrono::duration<double>(Clock::now() - first).count();
                ++frames;
                break;
            }
        }
        if (!spawned()) {
            state.SkipWithError("the level did not spawn within 2000 frames");
            break;
        }
        ecs::World* w = play.World();
        ecs::Filter<ecs::Inc<levels::AddressableLevelAsset>> assetsFilter(*w);
        if (assetsFilter.Get1(assetsFilter.Count() - 1).TargetAddres != address) {
            state.SkipWithError(("spawned a level other than " + address).c_str());
            break;
        }
        state.SetIterationTime(seconds);
        state.counters["frames"] = frames;
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
    state.SetLabel(address);
    prefs::Prefs::ResetStore();
}

BENCHMARK(ParseLevel)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseLevelNlohmann)->Arg(2000)->Unit(benchmark::kMillisecond);
#ifdef WH_BENCH_SIMDJSON
BENCHMARK(ParseLevelSimdjson)->Arg(2000)->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(ReadLevelFile)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildLevel)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(InstantiateLevel)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadLevel)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(LevelToPlayable)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
