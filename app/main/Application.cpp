#include "app/main/Application.h"

#include "app/AppStartup.h"
#include "app/main/AssetFolder.h"
#include "app/main/Headless.h"
#include "app/main/Modules.h"
#include "app/main/RunReporter.h"
#include "app/main/SceneReloadGuard.h"
#include "app/main/ScreenReadout.h"
#include "app/main/Trace.h"
#include "engine/analytics/Analytics.h"
#include "engine/assets/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/platform/Modules.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/FontAtlas.h"
#include "engine/scene/SceneManager.h"
#include "engine/serial/Registry.h"

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace wh::app {
namespace {

// The glyph height a window's font atlas is baked at (see Start).
constexpr float WindowFontPixelHeight = 56;

// The asset folder: --assets, else ./assets when it holds a build list, else the source tree's.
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

// What one run owns. On the heap: on the web it outlives RunApplication, until the browser's loop ends.
struct Application {
    Options Settings;
    std::FILE* Out = stdout;
    input::InputScript Script;
    bool HasScript = false;
    std::string AssetRoot;
    // Warnings and errors logged before the run's trace opens (the preferences' load, the catalog and
    // the build list at start-up), handed to it when it does.
    std::vector<LogLine> Early;
    int EarlySink = -1;
    // Before the engine: its hook calls it until the engine is gone.
    std::unique_ptr<SceneReloadGuard> ReloadGuard;
    std::unique_ptr<Engine> Runner = std::make_unique<Engine>();
    // A window or the page tells what the game did from a frame hook; the headless loop has its own.
    // Declared after the engine, so that they go first.
    Trace WindowTrace;
    std::unique_ptr<RunReporter> Reporter;
    std::unique_ptr<ScreenReadout> Screens; // the screens' read-out for the page's tests
    // The analytics events of the run, appended to the preferences folder's file (not on the web).
    std::unique_ptr<analytics::JsonLinesSink> AnalyticsFile;

    // Installs the modules for the backend, registers the types and plays the input script; loads build
    // index 0 where a window shows it (the headless loop loads it itself, to report and trace it).
    bool Start(platform::Backend backend) {
        Engine& engine = *Runner;
        // Headless runs load on the main thread so that the same script gives the same frames.
        platform::ModuleSetup setup;
        setup.Target = backend;
        setup.AssetRoot = AssetRoot;
        setup.AssetDisplayRoot = Settings.AssetRoot; // as the user gave it; empty: "assets"
        setup.ThreadedLoading = backend != platform::Backend::Headless;
        // The screens' text is drawn up to about 140 px high on a phone: glyphs baked at 56 px (112 px with
        // the atlas' oversampling) stay sharp there; the headless default keeps its smaller atlas.
        if (backend != platform::Backend::Headless) render::FontAtlas::LoadDefault({}, WindowFontPixelHeight);
        platform::InstallModules(engine, setup);
        RegisterAllTypes(serial::Registry::Global());
        ReloadGuard = std::make_unique<SceneReloadGuard>(
            engine.Service<assets::AssetManager>().Store().DisplayPath("build.json"));
        ReloadGuard->Install(engine);
        if (HasScript) engine.Service<input::Input>().PlayScript(std::move(Script));
        if (backend != platform::Backend::Web) OpenAnalyticsFile();
        if (backend == platform::Backend::Headless) {
            if (!Settings.ScreenshotPath.empty())
                Log::Warning("no window: the screenshot " + Settings.ScreenshotPath + " is not written");
            return true;
        }
        StopEarlyLog();
        if (!Settings.TracePath.empty()) {
            std::string error;
            if (!WindowTrace.Open(Settings.TracePath, error)) {
                std::fprintf(stderr, "wrenhollow: %s\n", error.c_str());
                return false;
            }
            for (const LogLine& line : Early)
                WindowTrace.Write(0, "log", {{"level", ToString(line.Level)}, {"text", line.Text}});
        }
        Reporter = std::make_unique<RunReporter>(Out, WindowTrace);
        Reporter->InstallAfterFrame(engine);
        Screens = std::make_unique<ScreenReadout>(&WindowTrace);
        Screens->InstallAfterFrame(engine);
        return engine.Service<scene::SceneManager>().LoadSceneNow(0);
    }

    void StartEarlyLog() {
        EarlySink = Log::AddSink([this](LogLevel level, std::string_view text) {
            if (level >= LogLevel::Warning) Early.push_back({level, std::string(text)});
        });
    }
    void StopEarlyLog() {
        if (EarlySink >= 0) Log::RemoveSink(EarlySink);
        EarlySink = -1;
    }
    ~Application() { StopEarlyLog(); }
    void OpenAnalyticsFile() {
        const std::string folder =
            Settings.PrefsDir.empty() ? prefs::FileStore::DefaultFolder() : Settings.PrefsDir;
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        AnalyticsFile = std::make_unique<analytics::JsonLinesSink>(folder + "/" + AnalyticsFileName);
        if (AnalyticsFile->IsOpen()) analytics::Analytics::AddSink(*AnalyticsFile);
    }
};

// The engine goes first, its services newest first (scenes, then modules), while the preferences store
// still takes what they save; then the store is flushed and let go of.
int Finish(std::unique_ptr<Application> app, int code) {
    if (app->Reporter) {
        app->Reporter->TellReadout(app->Runner->Time().FrameCount);
        std::fflush(app->Out);
        app->Reporter.reset();
        app->Screens.reset();
        std::string error;
        if (!app->WindowTrace.Close(error)) {
            std::fprintf(stderr, "wrenhollow: %s\n", error.c_str());
            if (code == 0) code = 1;
        }
    }
    app.reset();
    prefs::Prefs::Save();
    prefs::Prefs::ResetStore();
    return code;
}

} // namespace

int RunApplication(const Options& options, std::FILE* out) {
    auto app = std::make_unique<Application>();
    app->Settings = options;
    app->Out = out;
    app->AssetRoot = ResolveAssetRoot(options);
    {
        std::string error;
        if (!CheckAssetFolder(app->AssetRoot, options.AssetRoot.empty() ? "the asset folder" : "--assets",
                              error)) {
            std::fprintf(stderr, "wrenhollow: %s\n", error.c_str());
            return 2;
        }
    }
    if (!options.InputScriptPath.empty()) {
        std::string error;
        if (!input::InputScript::LoadFile(options.InputScriptPath, app->Script, error)) {
            std::fprintf(stderr, "wrenhollow: %s\n", error.c_str());
            return 2;
        }
        app->HasScript = true;
    }
    Random::Seed(options.Seed);
    AppStartup::ChooseGameScene(options.GameScene);
    app->StartEarlyLog();
    // The store outlives the engine, so that anything saved while scenes tear down still lands.
    // A file under the data folder natively, the browser's local storage on the web.
    prefs::Prefs::SetStore(platform::PlatformPrefs(options.PrefsDir));

    Application* running = app.get();
    platform::RunOptions run;
    run.Headless = options.Headless;
    run.MaxFrames = options.FramesGiven ? static_cast<uint64_t>(options.Frames) : 0;
    run.ScreenshotPath = options.ScreenshotPath;
    run.Start = [running](platform::Backend backend) { return running->Start(backend); };
    run.HeadlessLoop = [running] {
        running->StopEarlyLog();
        return RunHeadless(*running->Runner, running->Settings, running->Out, running->Early);
    };
    run.Finished = [running](int code) { Finish(std::unique_ptr<Application>(running), code); };
    const int code = platform::Run(*running->Runner, run);
    if (code == platform::LoopContinues) {
        (void)app.release(); // owned by the browser's loop now: Finished ends it
        return code;
    }
    return Finish(std::move(app), code);
}

} // namespace wh::app
