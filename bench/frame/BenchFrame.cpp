// Whole headless frames of the shipped game: Engine::Frame(1/60) in the middle of a level's play, every
// pipeline, physics, tweens, animators and the HUD running, with the bot playing as the headless `--bot`
// run does (tapping to start, steering for the money and away from losses). Only the engine's frame is
// timed; the bot's choice of input between frames is not. Beside it, the reference: a frame of an engine
// with the same modules installed and no scene, so the figure also reads as a ratio (counter "vs_empty").
#include "app/main/Bot.h"
#include "app/main/Modules.h"
#include "app/main/RunReporter.h"
#include "app/main/Trace.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/platform/Modules.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/SceneManager.h"
#include "engine/serial/Registry.h"
#include "game/PlayDriver.h"
#include "levels/ProgressionInfo.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace wh;
using Clock = std::chrono::steady_clock;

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
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i) engine->Frame(1.0f / 60.0f);
    return std::chrono::duration<double>(Clock::now() - start).count() / frames;
}

void EmptyEngineFrame(benchmark::State& state) {
    std::unique_ptr<Engine> engine = HeadlessEngine();
    for (auto _ : state) engine->Frame(1.0f / 60.0f);
}

// The shipped game with the bot playing one level from a fresh start: fresh preferences that point at the
// level, the same seed every time, so every start plays the same frames.
class BotPlay {
public:
    BotPlay() : _out(std::tmpfile()) {}
    ~BotPlay() {
        Stop();
        if (_out) std::fclose(_out);
    }
    BotPlay(const BotPlay&) = delete;
    BotPlay& operator=(const BotPlay&) = delete;

    // Plays from the init scene to the first frame of play of the level (zero-based); false with the
    // reason when play did not begin.
    bool Start(int level, const char*& failure) {
        Stop();
        _store = std::make_unique<prefs::MemoryStore>();
        prefs::Prefs::SetStore(*_store);
        prefs::Prefs::SetInt(levels::ProgressionInfo::CURRENT_LEVEL_SAVE_KEY, level);
        Random::Seed(1);
        _engine = HeadlessEngine();
        _reporter = std::make_unique<app::RunReporter>(nullptr, _trace);
        _bot = std::make_unique<app::Bot>(_out, 1);
        if (!_engine->Service<scene::SceneManager>().LoadSceneNow(0)) {
            failure = "the init scene did not load";
            return false;
        }
        for (int i = 0; i < 3000 && !Playing(); ++i) Frame();
        if (!Playing() || levels::ProgressionInfo::CurrentLevel != level) {
            failure = "the bot did not begin play of the level within 3000 frames";
            return false;
        }
        PlayFrames = 0;
        return true;
    }

    // One frame as the headless loop runs it; returns the seconds of the engine's frame alone.
    double Frame() {
        _bot->BeforeFrame(*_engine);
        const auto start = Clock::now();
        _engine->Frame(game::PlayDriver::FrameDelta);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        _reporter->AfterFrame(_engine->Time().FrameCount);
        _bot->AfterFrame(*_engine, _reporter->Snapshot());
        ++PlayFrames;
        return seconds;
    }

    bool Playing() const {
        ecs::World* world = game::PlayDriver(*_engine).World(); // the game scene's world
        return world && !ecs::Filter<ecs::Inc<flow::GamePlayState>>(*world).IsEmpty();
    }
    const game::RunSnapshot& Run() const { return _reporter->Snapshot(); }

    int PlayFrames = 0;

private:
    void Stop() {
        _bot.reset();
        _reporter.reset();
        _engine.reset();
        if (_store) prefs::Prefs::ResetStore();
        _store.reset();
    }

    std::FILE* _out;
    std::unique_ptr<prefs::MemoryStore> _store;
    std::unique_ptr<Engine> _engine;
    app::Trace _trace;
    std::unique_ptr<app::RunReporter> _reporter;
    std::unique_ptr<app::Bot> _bot;
};

// The frames of play timed: from the 600th to the 1,200th of play (pickups, losses, an injection and the
// crowd about; neither the start nor the end of the road), played again from a fresh start as often as the
// benchmark needs.
constexpr int WindowStart = 600;
constexpr int WindowEnd = 1200;

void FullFrame(benchmark::State& state, int level) {
    const double empty = EmptyFrameSeconds();
    BotPlay play;
    const char* failure = "";
    double timed = 0;
    int64_t frames = 0, playingFrames = 0;
    auto begin = [&] {
        if (!play.Start(level, failure)) return false;
        while (play.PlayFrames < WindowStart) play.Frame();
        return true;
    };
    if (!begin()) {
        state.SkipWithError(failure);
        return;
    }
    for (auto _ : state) {
        if (play.PlayFrames >= WindowEnd) {
            if (!begin()) {
                state.SkipWithError(failure);
                break;
            }
        }
        const double seconds = play.Frame();
        state.SetIterationTime(seconds);
        timed += seconds;
        ++frames;
        playingFrames += play.Playing() ? 1 : 0;
    }
    if (frames == 0) return;
    state.counters["vs_empty"] = empty > 0 ? timed / static_cast<double>(frames) / empty : 0;
    // The share of the timed frames that were frames of play (1 when the bot stayed in the run).
    state.counters["playing"] = static_cast<double>(playingFrames) / static_cast<double>(frames);
}

// The shipped levels, by file name in build order (Level01 is the first level).
std::vector<std::filesystem::path> ShippedLevels() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(WH_SOURCE_DIR) + "/assets/levels"))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("EmptyEngineFrame", EmptyEngineFrame)->Unit(benchmark::kMicrosecond);
    const std::vector<std::filesystem::path> levels = ShippedLevels();
    for (size_t i = 0; i < levels.size(); ++i) {
        const std::string name = "FullFrame/" + levels[i].stem().string();
        benchmark::RegisterBenchmark(name.c_str(), FullFrame, static_cast<int>(i))
            ->Unit(benchmark::kMicrosecond)
            ->UseManualTime()
            ->MinTime(2.0);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
