// One whole headless frame of the shipped game: Engine::Frame(1/60) in the middle of the first level's play,
// with the player's run begun and a finger sweeping left and right across the screen. Beside it, the
// reference: a frame of an engine with the same modules installed and no scene, so the figure also reads
// as a ratio (counter "vs_empty").
#include "app/main/Modules.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/platform/Modules.h"
#include "engine/prefs/Prefs.h"
#include "engine/serial/Registry.h"
#include "game/PlayDriver.h"
#include "levels/ProgressionInfo.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

using namespace wh;

std::unique_ptr<Engine> HeadlessEngine() {
    auto engine = std::make_unique<Engine>();
    platform::ModuleSetup setup;
    setup.AssetRoot = std::string(WH_SOURCE_DIR) + "/assets";
    platform::InstallModules(*engine, setup);
    app::RegisterAllTypes(serial::Registry::Global());
    return engine;
}

// Mean seconds of an empty engine's frame, measured apart from the benchmark's own loop.
double EmptyFrameSeconds() {
    std::unique_ptr<Engine> engine = HeadlessEngine();
    for (int i = 0; i < 200; ++i) engine->Frame(1.0f / 60.0f);
    const int frames = 20000;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) engine->Frame(1.0f / 60.0f);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
}

void EmptyEngineFrame(benchmark::State& state) {
    std::unique_ptr<Engine> engine = HeadlessEngine();
    for (auto _ : state) engine->Frame(1.0f / 60.0f);
}

void PlayFrame(benchmark::State& state) {
    prefs::MemoryStore store;
    prefs::Prefs::SetStore(store);
    Random::Seed(1);
    levels::ProgressionInfo::CurrentLevel = 0;
    const double empty = EmptyFrameSeconds();
    {
        std::unique_ptr<Engine> engine = HeadlessEngine();
        game::PlayDriver play(*engine);
        const char* failure = "";
        if (!play.Start(failure)) {
            state.SkipWithError(failure);
        } else {
            for (int i = 0; i < 2 * game::PlayDriver::SweepFrames; ++i) play.SteeringFrame();
            const auto start = std::chrono::steady_clock::now();
            int64_t frames = 0;
            for (auto _ : state) {
                play.SteeringFrame();
                ++frames;
            }
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            state.counters["vs_empty"] = frames > 0 && empty > 0 ? seconds / frames / empty : 0;
            state.counters["tap_started_play"] = play.TapStartedPlay ? 1 : 0;
            const spline::SplineFollower* follower = play.PlayerFollower();
            state.counters["walking"] = follower && follower->Follow && follower->FollowSpeed > 0 ? 1 : 0;
        }
        engine.reset();
    }
    prefs::Prefs::ResetStore();
}

BENCHMARK(EmptyEngineFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlayFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
