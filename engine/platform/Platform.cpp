/*
 * Picks a backend from the options, the build and the environment, then runs the engine on it,
 * with headless as the fallback when no window opens. Calls into the game go through CallGame, and
 * an error that escapes one becomes exit code 1. The rest sends errors, preferences and published
 * values to the page in a browser build or to native counterparts. Published values also stay in
 * two process-wide lists, searched linearly and without a lock, so publishing and reading belong
 * on one thread.
 */
#include "engine/platform/Platform.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/GameCall.h"
#include "engine/prefs/Prefs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace wh::platform {

int RunDesktop(Engine& engine, const RunOptions& options, bool& opened); // Desktop.cpp
int RunWeb(Engine& engine, const RunOptions& options);                   // Web.cpp
prefs::Store& WebPrefs();                                                // Web.cpp
void PublishWeb(const char* key, double value);                          // Web.cpp
void PublishJsonWeb(const char* key, const std::string& json);           // Web.cpp
float CanvasScaleWeb();                                                  // Web.cpp
void ShowErrorWeb(const std::string& text);                              // Web.cpp

namespace {
// The key is stored inline: up to 47 characters and the terminator.
struct Entry {
    char Key[48];
    double Value;
};
std::vector<Entry>& Readout() {
    static std::vector<Entry> entries;
    return entries;
}
} // namespace

std::string_view ToString(Backend backend) {
    switch (backend) {
    case Backend::Headless:
        return "headless";
    case Backend::Desktop:
        return "desktop";
    case Backend::Web:
        return "web";
    }
    return "?";
}

Backend Choose(const RunOptions& options, std::string& reason) {
    if (options.Headless) {
        reason = "headless as asked (--headless)";
        return Backend::Headless;
    }
#if defined(__EMSCRIPTEN__)
    reason = "running in the browser";
    return Backend::Web;
#else
#if !defined(WH_HAS_GL)
    reason = "this build has no window support (configure with -DWH_DESKTOP=ON, as the release preset does); "
             "running headless";
    return Backend::Headless;
#else
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as unset, so DISPLAY="" alone still leads to
    // headless.
    if ((!x || !*x) && (!wayland || !*wayland)) {
        reason = "no display found (DISPLAY and WAYLAND_DISPLAY are unset); running headless";
        return Backend::Headless;
    }
    reason = Format("opening a window on display %s", x && *x ? x : wayland);
    return Backend::Desktop;
#endif
#endif
}

int RunHeadless(Engine& engine, const RunOptions& options) {
    bool started = false;
    // An absent Start counts as success; one that returns false or raises an error ends the run
    // before any frame.
    if (CallGame("start-up", [&] { started = !options.Start || options.Start(Backend::Headless); })) return 1;
    if (!started) {
        Log::Error("platform: the game could not start");
        return 1;
    }
    if (options.HeadlessLoop) {
        int code = 1;
        if (CallGame("headless loop", [&] { code = options.HeadlessLoop(); })) return 1;
        return code;
    }
    // The quit flag is tested before each frame, so a quit requested during Start runs none. With
    // MaxFrames 3, frames 0, 1 and 2 run.
    for (uint64_t frame = 0; !engine.QuitRequested && (options.MaxFrames == 0 || frame < options.MaxFrames);
         ++frame)
        if (CallGame("frame", [&] { engine.Frame(options.HeadlessDelta); })) return 1;
    return 0;
}

int Run(Engine& engine, const RunOptions& options) {
    std::string reason;
    const Backend backend = Choose(options, reason);
    Log::Info(Format("platform: %s", reason.c_str()));
    switch (backend) {
    case Backend::Web:
        return RunWeb(engine, options);
    case Backend::Desktop: {
        bool opened = false;
        const int code = RunDesktop(engine, options, opened);
        // The flag, not the code, decides the fallback: a game that fails in an open window also
        // returns 1 and must not be run again. While it is false, Start has not been called yet,
        // so RunHeadless makes the first call.
        if (opened) return code;
        Log::Warning("platform: no window could be opened; running headless");
        return RunHeadless(engine, options);
    }
    case Backend::Headless:
        break;
    }
    return RunHeadless(engine, options);
}

void ShowError(const std::string& text) {
#if defined(__EMSCRIPTEN__)
    ShowErrorWeb(text);
#else
    std::fprintf(stderr, "wrenhollow: %s\n", text.c_str());
#endif
}

prefs::Store& PlatformPrefs(const std::string& folder) {
#if defined(__EMSCRIPTEN__)
    (void)folder;
    return WebPrefs();
#else
    return prefs::FileStore::ForFolder(folder.empty() ? prefs::FileStore::DefaultFolder() : folder);
#endif
}

void Publish(const char* key, double value) {
    auto& entries = Readout();
    for (auto& e : entries)
        if (std::strncmp(e.Key, key, sizeof e.Key) == 0) {
            e.Value = value;
#if defined(__EMSCRIPTEN__)
            PublishWeb(key, value);
#endif
            return;
        }
    // Zero-filling matters: strncpy copies at most 47 characters and may write no terminator, so
    // the last byte must already be 0.
    Entry e{};
    std::strncpy(e.Key, key, sizeof e.Key - 1);
    e.Value = value;
    entries.push_back(e);
#if defined(__EMSCRIPTEN__)
    PublishWeb(key, value);
#endif
}

namespace {
std::vector<std::pair<std::string, std::string>>& JsonReadout() {
    static std::vector<std::pair<std::string, std::string>> entries;
    return entries;
}
} // namespace

void PublishJson(const char* key, std::string_view json) {
    auto& entries = JsonReadout();
    auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == key; });
    // Insert returns the new element's position, so the assignment below serves new and known keys
    // alike.
    if (it == entries.end()) it = entries.insert(entries.end(), {std::string(key), std::string()});
    it->second.assign(json);
    // Passes the stored string rather than the view, because the page needs terminated text and a
    // view need not end in a null.
    PublishJsonWeb(key, it->second);
}

std::string PublishedJson(const char* key) {
    for (const auto& e : JsonReadout())
        if (e.first == key) return e.second;
    return {};
}

float PixelsPerCssPixel() {
    return CanvasScaleWeb();
}

// A key published as 0 returns 0; the fallback is only for a key not found.
double Published(const char* key, double fallback) {
    for (const auto& e : Readout())
        if (std::strncmp(e.Key, key, sizeof e.Key) == 0) return e.Value;
    return fallback;
}

#if !defined(__EMSCRIPTEN__)
int RunWeb(Engine&, const RunOptions&) {
    return 1;
}
// PlatformPrefs takes the file store in native builds and does not come here; a reference still
// has to be returned, so it is the current store.
prefs::Store& WebPrefs() {
    return prefs::Prefs::CurrentStore();
}
void PublishWeb(const char*, double) {}
void PublishJsonWeb(const char*, const std::string&) {}
float CanvasScaleWeb() {
    return 1;
}
void ShowErrorWeb(const std::string&) {}
#endif
#if !defined(WH_HAS_GL) || defined(__EMSCRIPTEN__)
// Leaving the flag false makes Run treat this as a window that could not open and go on headless.
int RunDesktop(Engine&, const RunOptions&, bool& opened) {
    opened = false;
    return 1;
}
#endif

} // namespace wh::platform
