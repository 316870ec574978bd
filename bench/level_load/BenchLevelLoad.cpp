// Level load: reading, parsing and instantiating a generated level file with references and template
// instances. One iteration is one whole load from files: a fresh asset store reads the level and the
// templates it instances, builds the template trees, and the level is instantiated into the scene.
#include "engine/core/Engine.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/serial/AssetStore.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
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

void LoadLevel(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const auto root =
        std::filesystem::temp_directory_path() / ("wh_bench_level_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    WriteAssets(root, count);

    Engine engine;
    scene::Runtime& runtime = scene::Runtime::Install(engine);
    serial::Registry registry;
    Register(registry);
    scene::Scene& scene = runtime.CreateScene("Game", 1);
    size_t objects = 0;
    for (auto _ : state) {
        auto store = std::make_unique<serial::AssetStore>(root.string(), registry);
        std::string error;
        serial::Template* level = store->LoadTemplate("levels/Big", error);
        if (!level) {
            state.SkipWithError(error.c_str());
            break;
        }
        scene::SceneObject& instance = scene::Instantiate(*level->Root(), nullptr, &scene);
        benchmark::DoNotOptimize(&instance);
        state.PauseTiming();
        objects = runtime.ObjectCount();
        runtime.DestroyImmediate(instance);
        store.reset();
        state.ResumeTiming();
    }
    state.counters["objects_alive_at_load"] = static_cast<double>(objects);
    std::filesystem::remove_all(root);
}

BENCHMARK(LoadLevel)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
