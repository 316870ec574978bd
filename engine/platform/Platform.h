// The platform backends that drive the engine's frame loop: headless (no window, fixed frame time),
// desktop (a GLFW window with a GLES 3 context, mouse as the finger, keyboard axis) and web (emscripten's
// main loop, the page's canvas, touch and mouse, browser storage, the vibration API).
//
//     platform::RunOptions options;           // from the command line
//     return platform::Run(engine, options);  // picks the backend and says which, then runs until quit
#pragma once

#include "engine/render/Renderer.h"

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
    // The application's own headless loop, used instead of the plain one (RunHeadless) when set.
    std::function<int()> HeadlessLoop;
    // Desktop and web: called once the window and the renderer exist, before the first frame (loads the
    // first scene); returning false ends the run with exit code 1.
    std::function<bool()> Start;
    render::RendererOptions Render;
};

// The backend Run would choose, and why, in words fit for the log.
Backend Choose(const RunOptions& options, std::string& reason);

// Runs the engine on the chosen backend and returns the process exit code. Desktop falls back to
// headless (saying so) when no window can be opened. On the web this never returns: the browser's frame
// callback takes over, and `engine` must outlive main (static or on main's stack, which emscripten keeps).
int Run(Engine& engine, const RunOptions& options);

// Fixed `HeadlessDelta` frames as fast as possible until MaxFrames or Engine::QuitRequested.
int RunHeadless(Engine& engine, const RunOptions& options);

// The preferences store of this platform: browser local storage on the web, else FileStore(folder).
// The store lives until the process ends.
prefs::Store& PlatformPrefs(const std::string& folder);

// A small read-out of the game's state for outside observers: on the web `window.whState.game[key]`,
// which the browser tests read; elsewhere kept in memory. Cheap enough to call every frame.
void Publish(const char* key, double value);
double Published(const char* key, double fallback = 0);

} // namespace wh::platform
