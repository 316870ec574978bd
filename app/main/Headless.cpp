#include "app/main/Headless.h"

#include "app/EcsStartup.h"
#include "app/RegisterTypes.h"
#include "app/main/Trace.h"
#include "engine/anim/Anim.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextLayout.h"
#include "engine/routines/Routines.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/serial/Registry.h"
#include "engine/spline/Spline.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UiSystem.h"
#include "game/GameMain.h"
#include "game/GameReport.h"
#include "look/RegisterTypes.h"

#include <cmath>
#include <filesystem>

#include <memory>
#include <string>

namespace wh::app {

void InstallModules(Engine& engine) {
    // Input first: the physics raycaster and the UI hit tester register themselves with it.
    input::Input::Install(engine);
    scene::Runtime::Install(engine);
    scene::SceneManager::Install(engine);
    physics::Install(engine);
    ui::UiSystem::Install(engine);
    routines::RoutineRunner::Install(engine);
    tween::TweenManager::Install(engine);
    spline::SplineService::Install(engine);
    anim::AnimService::Install(engine);
}

void RegisterAllTypes(serial::Registry& registry) {
    input::RegisterTypes(registry);
    app::RegisterTypes(registry);
    render::RegisterTypes(registry);
    look::RegisterTypes(registry);
    // The game registers its own types and those of the engine modules it reads from files.
}

std::string ResolveAssetRoot(const Options& options) {
    if (!options.AssetRoot.empty()) return options.AssetRoot;
    std::error_code ec;
    if (std::filesystem::is_regular_file("assets/build.json", ec)) return "assets";
#ifdef WH_SOURCE_ASSETS
    return WH_SOURCE_ASSETS;
#else
    return "assets";
#endif
}

namespace {

std::string Join(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

} // namespace

int RunHeadless(Engine& engine, const Options& options, std::FILE* out) {
    Trace trace;
    if (!options.TracePath.empty()) {
        std::string error;
        if (!trace.Open(options.TracePath, error)) {
            std::fprintf(stderr, "wrenhollow: %s\n", error.c_str());
            return 1;
        }
    }
    const int sink = Log::AddSink([&](LogLevel level, std::string_view text) {
        if (level >= LogLevel::Warning)
            trace.Write(engine.Time().FrameCount, "log",
                        {{"level", ToString(level)}, {"text", std::string(text)}});
    });
    struct SinkGuard {
        int Id;
        ~SinkGuard() { Log::RemoveSink(Id); }
    } sinkGuard{sink};

    scene::Runtime& runtime = scene::Runtime::Current();
    scene::SceneManager& manager = scene::SceneManager::Current();
    trace.Write(0, "start", {{"seed", std::to_string(options.Seed)}, {"frames", int64_t{options.Frames}}});

    // Told once per completed replacing load, which the manager counts.
    uint64_t reportedLoads = manager.LoadCount();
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
    const uint64_t loadsBefore = reportedLoads;

    game::GameReport report([&](const game::GameEvent& e) {
        std::fprintf(out, "wrenhollow: frame %llu: %s %s\n", static_cast<unsigned long long>(e.Frame),
                     e.Kind.c_str(), e.Detail.c_str());
        trace.Write(e.Frame, e.Kind, {{e.Kind == "state_entered" ? "state" : "address", e.Detail}});
    });

    if (!manager.LoadSceneNow(0)) {
        std::fprintf(stderr, "wrenhollow: the init scene (build index 0) could not be loaded\n");
        return 1;
    }
    reportScene(0);

    const float delta = 1.0f / 60.0f;
    int frames = 0;
    while (frames < options.Frames && !engine.QuitRequested) {
        engine.Frame(delta);
        ++frames;
        reportScene(engine.Time().FrameCount);
        report.AfterFrame(engine.Time().FrameCount);
    }

    std::fprintf(out, "wrenhollow: ran %d frames, %.3f s of game time, %llu scene loads, %zu scene objects\n",
                 frames, engine.Time().Time,
                 static_cast<unsigned long long>(manager.LoadCount() - loadsBefore), runtime.ObjectCount());
    trace.Write(engine.Time().FrameCount, "end",
                {{"frames", int64_t{frames}},
                 {"timeMs", static_cast<int64_t>(std::llround(engine.Time().Time * 1000.0))}});
    std::fflush(out);
    std::string traceError;
    if (!trace.Close(traceError)) {
        std::fprintf(stderr, "wrenhollow: %s\n", traceError.c_str());
        return 1;
    }
    return 0;
}

int RunApplication(const Options& options, std::FILE* out) {
    Random::Seed(options.Seed);
    // The store outlives the engine, so that anything saved while scenes tear down still lands.
    // A file under the data folder natively, the browser's local storage on the web.
    prefs::Prefs::SetStore(platform::PlatformPrefs(options.PrefsDir));
    int code = 0;
    {
        // On the heap: in the browser, platform::Run leaves this function by an exception that gives its
        // stack back but keeps running the engine, so nothing the frame loop uses may live on the stack.
        auto holder = std::make_unique<Engine>();
        Engine& engine = *holder;
        // A window where a display exists (it falls back to this headless loop, saying why).
        platform::RunOptions run;
        run.Headless = options.Headless;
        std::string reason;
        const bool windowed = platform::Choose(run, reason) != platform::Backend::Headless;

        InstallModules(engine);
        RegisterAllTypes(serial::Registry::Global());
        // Headless runs load on the main thread so that the same script gives the same frames.
        game::InstallGame(engine, {.AssetRoot = ResolveAssetRoot(options), .ThreadedLoading = windowed});
        if (ui::UiSystem::Exists()) render::InstallTextMeasurer(ui::UiSystem::Current());
        if (!options.InputScriptPath.empty()) {
            input::InputScript script;
            std::string error;
            if (!input::InputScript::LoadFile(options.InputScriptPath, script, error)) {
                std::fprintf(stderr, "wrenhollow: %s\n", error.c_str());
                return 2;
            }
            input::Input::Current().PlayScript(std::move(script));
        }
        run.MaxFrames = options.FramesGiven ? static_cast<uint64_t>(options.Frames) : 0;
        run.ScreenshotPath = options.ScreenshotPath;
        run.HeadlessLoop = [&] { return RunHeadless(engine, options, out); };
        run.Start = [] { return scene::SceneManager::Current().LoadSceneNow(0); };
        code = platform::Run(engine, run);
    }
    prefs::Prefs::Save();
    prefs::Prefs::ResetStore();
    return code;
}

} // namespace wh::app
