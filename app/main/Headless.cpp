/*
 * Runs the game without a window: it loads scene 0, steps frames of a fixed length, and turns what
 * happened into an exit code. Log lines go through one lambda that writes warnings and errors to
 * the trace and counts the errors, so the count is complete only after the loop. In each frame the
 * bot gives input first, then the engine steps, then the scene, the run and the bot are looked at,
 * and last a memory sample may be taken. Both the first load and each frame run inside
 * platform::CallGame, whose error ends the loop.
 */
#include "app/main/Headless.h"

#include "app/EcsStartup.h"
#include "app/main/Bot.h"
#include "app/main/MemoryWatch.h"
#include "app/main/RunReporter.h"
#include "app/main/Trace.h"
#include "engine/analytics/Analytics.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/GameCall.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace wh::app {

namespace {

// The separator depends on whether anything has been written yet, so {"A", "B"} gives "A, B" and
// an empty list gives an empty string.
std::string Join(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

} // namespace

int RunHeadless(Engine& engine, const Options& options, std::FILE* out, const std::vector<LogLine>& earlier) {
    Trace trace;
    if (!options.TracePath.empty()) {
        std::string error;
        // The trace opens before anything can be logged to it, and a file that cannot be opened
        // ends the run before any scene loads.
        if (!trace.Open(options.TracePath, error)) {
            std::fprintf(stderr, "wrenhollow: %s\n", error.c_str());
            return 1;
        }
    }
    int errors = 0;
    std::string firstError;
    // Warnings are traced but do not count; only errors raise the number that decides the exit
    // code at the end.
    auto logged = [&](uint64_t frame, LogLevel level, std::string_view text) {
        if (level < LogLevel::Warning) return;
        trace.Write(frame, "log", {{"level", ToString(level)}, {"text", std::string(text)}});
        // The summary line quotes the first error, bounded: the log and the trace hold it whole.
        if (level == LogLevel::Error && errors++ == 0)
            firstError = text.size() > 300 ? std::string(text.substr(0, 300)) + "..." : std::string(text);
    };
    // These are replayed before the sink exists, which is how they get frame 0 and come first in
    // the trace.
    for (const LogLine& line : earlier) logged(0, line.Level, line.Text);
    const int sink = Log::AddSink(
        [&](LogLevel level, std::string_view text) { logged(engine.Time().FrameCount, level, text); });
    // The sink's lambda refers to locals of this function. The guard is declared after them, so it
    // is destroyed before them on each return path and no later log line can reach a dead
    // variable.
    struct SinkGuard {
        int Id;
        ~SinkGuard() { Log::RemoveSink(Id); }
    } sinkGuard{sink};

    scene::Runtime& runtime = Engine::CurrentService<scene::Runtime>();
    scene::SceneManager& manager = Engine::CurrentService<scene::SceneManager>();
    trace.Write(0, "start", {{"seed", std::to_string(options.Seed)}, {"frames", int64_t{options.Frames}}});

    // Told once per completed replacing load, which the manager counts.
    uint64_t reportedLoads = manager.LoadCount();
    // Only a changed count matters: two loads between calls give one report, of the scene active
    // at the call. The count is taken over before the null check, so a load that leaves no active
    // scene is not told later.
    auto reportScene = [&](uint64_t frame) {
        if (manager.LoadCount() == reportedLoads) return;
        reportedLoads = manager.LoadCount();
        const scene::Scene* active = runtime.ActiveScene();
        if (!active) return;
        std::fprintf(out, "wrenhollow: frame %llu: scene %d \"%s\" loaded\n",
                     static_cast<unsigned long long>(frame), active->BuildIndex(), active->Name().c_str());
        trace.Write(frame, "scene_loaded",
                    {{"scene", active->Name()}, {"buildIndex", int64_t{active->BuildIndex()}}});
        for (scene::SceneObject* root : active->Roots()) {
            if (auto* ecs = root->GetComponent<EcsStartup>())
                std::fprintf(out, "wrenhollow:   main pipeline: %s; fixed pipeline: %s\n",
                             Join(ecs->MainLayout()).c_str(), Join(ecs->FixedLayout()).c_str());
        }
    };
    // A copy, because reportScene moves reportedLoads on. Taken before the init scene loads, so
    // that load is part of the total in the closing line.
    const uint64_t loadsBefore = reportedLoads;

    RunReporter report(out, trace);

    bool loaded = false;
    // There are two ways to fail: an error keeps the loop from starting and is told below it,
    // while a plain false returns right here.
    auto error = platform::CallGame("loading the init scene", [&] { loaded = manager.LoadSceneNow(0); });
    if (!error && !loaded) {
        std::fprintf(stderr, "wrenhollow: the init scene (build index 0) could not be loaded\n");
        return 1;
    }
    if (!error) reportScene(0);

    const float delta = 1.0f / 60.0f;
    int frames = 0;
    std::unique_ptr<Bot> bot = options.Bot ? std::make_unique<Bot>(out, options.Levels) : nullptr;
    std::unique_ptr<MemoryWatch> memory =
        bot && options.MemoryEvery > 0
            ? std::make_unique<MemoryWatch>(options.MemoryEvery,
                                            options.MemoryFrom > 0 ? options.MemoryFrom : options.MemoryEvery)
            : nullptr;
    // The level count at the last sample. The count stays the same for many frames between two
    // level ends, and Due would hold on each of them; with a sample every 50 levels, this keeps it
    // to one at 50 and one at 100.
    int sampledAt = 0;
    auto more = [&] { return bot ? !bot->Done() : frames < options.Frames; };
    while (!error && more() && !engine.QuitRequested) {
        error = platform::CallGame("frame", [&] {
            if (bot) bot->BeforeFrame(engine);
            engine.Frame(delta);
            ++frames;
            reportScene(engine.Time().FrameCount);
            report.AfterFrame(engine.Time().FrameCount);
            // The bot comes after the reporter, whose snapshot it is handed, so both have been
            // told of the same frame.
            if (bot) bot->AfterFrame(engine, report.Snapshot());
            if (memory && bot->LevelsPlayed() != sampledAt && memory->Due(bot->LevelsPlayed())) {
                sampledAt = bot->LevelsPlayed();
                // The record of the latest events is bounded (RecordLimit) and kept for tests; left alone it
                // fills for some 160 levels and then swings by 50 KiB, which would hide growth elsewhere.
                analytics::Analytics::ClearSent();
                std::fprintf(out, "%s\n", memory->Add(sampledAt, MeasureMemory()).c_str());
            }
        });
    }
    // Reached by an error from the first load as well as from a frame. The exit code is 1 already,
    // so a failure to close the trace is not told.
    if (error) {
        std::fprintf(stderr, "wrenhollow: stopped by an error: %s\n", error->c_str());
        trace.Write(engine.Time().FrameCount, "error", {{"text", *error}});
        std::string traceError;
        trace.Close(traceError);
        return 1;
    }

    report.TellReadout(engine.Time().FrameCount);
    std::fprintf(out, "wrenhollow: ran %d frames, %.3f s of game time, %llu scene loads, %zu scene objects\n",
                 frames, engine.Time().Time,
                 static_cast<unsigned long long>(manager.LoadCount() - loadsBefore), runtime.ObjectCount());
    // Time goes in as whole milliseconds, rounded to the nearest: 1.2346 s becomes 1235. This
    // event is written before the hash is read below.
    trace.Write(engine.Time().FrameCount, "end",
                {{"frames", int64_t{frames}},
                 {"timeMs", static_cast<int64_t>(std::llround(engine.Time().Time * 1000.0))}});
    if (trace.IsOpen()) std::fprintf(out, "wrenhollow: trace hash %s\n", trace.Hash().Hex().c_str());
    if (memory) std::fprintf(out, "%s\n", memory->Summary(bot->LevelsPlayed()).c_str());
    std::fflush(out);
    std::string traceError;
    if (!trace.Close(traceError)) {
        std::fprintf(stderr, "wrenhollow: %s\n", traceError.c_str());
        return 1;
    }
    // The order of these checks sets which code wins: a trace that fails to close, then the bot's
    // own code, then logged errors. A run whose bot stopped with 3 returns 3 even if errors were
    // logged too.
    if (bot && bot->ExitCode() != 0) {
        std::fprintf(stderr, "wrenhollow: the bot stopped after %d of %d levels\n", bot->LevelsPlayed(),
                     options.Levels);
        return bot->ExitCode();
    }
    if (errors > 0) {
        std::fprintf(stderr, "wrenhollow: the run logged %d error%s; the first: %s\n", errors,
                     errors == 1 ? "" : "s", firstError.c_str());
        return 1;
    }
    return 0;
}

} // namespace wh::app
