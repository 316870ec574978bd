// The platform backends that drive the engine's frame loop: headless (no window, fixed frame time),
// desktop (a GLFW window with a GLES 3 context, mouse as the finger, keyboard axis) and web (emscripten's
// main loop, the page's canvas, touch and mouse, browser storage, the vibration API).
//
//     platform::RunOptions options;           // from the command line
//     options.Start = [&](platform::Backend b) { ...install the modules for b, load the first scene... };
//     return platform::Run(engine, options);  // picks the backend and says which, then runs until quit
//
// Every place where a backend calls into the game (start-up, each frame, each input and page event)
// catches what escapes it: the error is logged at error level, shown where a person sees it (the web
// page's error panel) and ends the run cleanly with a non-zero exit code.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace wh {
class Engine;
}
namespace wh::prefs {
class Store;
}

namespace wh::platform {

enum class Backend : uint8_t { Headless, Desktop, Web };
std::string_view ToString(Backend backend);

struct RunOptions {
    bool Headless = false;          // never open a window, even where a display exists
    int Width = 1280, Height = 720; // desktop window, in screen coordinates
    std::string Title = "Wrenhollow";
    uint64_t MaxFrames = 0;     // stop after this many frames; 0: until the game or the user quits
    std::string ScreenshotPath; // desktop: a PNG of the last frame when MaxFrames ends the run
    float HeadlessDelta = 1.0f / 60.0f;
    // Called once before the first frame, when the backend is ready for the game (desktop and web: the
    // window and its GL context exist): installs the modules for the backend and loads the first scene.
    // Returning false, or raising an error, ends the run with exit code 1. Desktop and web need a ready
    // render::Renderer service on the engine once it returns.
    std::function<bool(Backend)> Start;
    // The application's own headless loop, used instead of the plain one (RunHeadless) when set.
    std::function<int()> HeadlessLoop;
    // Web: Run returns LoopContinues at once and the browser runs the frames; this is called once with the
    // exit code when they end (the game quit, MaxFrames, or an error), after the backend let go of the
    // page. It may destroy the engine.
    std::function<void(int exitCode)> Finished;
};

// What Run returns on the web, where the browser's frame callback takes over (see RunOptions::Finished).
inline constexpr int LoopContinues = -1;

// The backend Run would choose, and why, in words fit for the log.
Backend Choose(const RunOptions& options, std::string& reason);

// Runs the engine on the chosen backend and returns the process exit code. Desktop falls back to
// headless (saying so) when no window can be opened. On the web it returns LoopContinues: the engine
// must then live until RunOptions::Finished is called.
int Run(Engine& engine, const RunOptions& options);

// Start, then fixed `HeadlessDelta` frames as fast as possible until MaxFrames or Engine::QuitRequested
// (or the application's HeadlessLoop instead of those frames).
int RunHeadless(Engine& engine, const RunOptions& options);

// Shows an error where a person sees it: the web page's error panel; natively standard error.
void ShowError(const std::string& text);

// The preferences store of this platform: browser local storage on the web, else FileStore(folder).
// The store lives until the process ends.
prefs::Store& PlatformPrefs(const std::string& folder);

// A small read-out of the game's state for outside observers: on the web `window.whState.game[key]`,
// which the browser tests read; elsewhere kept in memory. Cheap enough to call every frame.
void Publish(const char* key, double value);
double Published(const char* key, double fallback = 0);
// A structured read-out: `json` (a JSON value's text) becomes `window.whState[key]` on the web; elsewhere it
// is kept in memory. Meant for values that change now and then, not every frame.
void PublishJson(const char* key, std::string_view json);
// The last text published under `key`, or empty.
std::string PublishedJson(const char* key);
// Device pixels per CSS pixel of the page's canvas on the web (its backing size over its shown size); 1
// elsewhere.
float PixelsPerCssPixel();

} // namespace wh::platform
