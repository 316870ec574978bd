// The web backend: emscripten's main loop on the page's canvas (sized to fill the page at the device's
// pixel ratio), touch through the HTML5 touch events, mouse and keys through GLFW, preferences in the
// browser's local storage, and a read-out of input and game state on `window.whState` for tests.
#if defined(__EMSCRIPTEN__)
#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/haptics/Haptics.h"
#include "engine/input/Input.h"
#include "engine/platform/GlfwKeys.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Renderer.h"

#include <GLFW/glfw3.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <string>

// The formatter would split JavaScript operators (=== becomes == =) inside these bodies.
// clang-format off
// ---- Browser local storage ----------------------------------------------------------------------------
// Keys carry a prefix so that other pages of the same origin never collide with the game's.
EM_JS(int, wh_kv_get, (const char* key, int def), {
    try {
        var v = localStorage.getItem("wrenhollow:" + UTF8ToString(key));
        return v === null ? def : (parseInt(v, 10) | 0);
    } catch (e) { return def; }
});
EM_JS(int, wh_kv_has, (const char* key), {
    try { return localStorage.getItem("wrenhollow:" + UTF8ToString(key)) === null ? 0 : 1; } catch (e) { return 0; }
});
EM_JS(int, wh_kv_set, (const char* key, int value), {
    try { localStorage.setItem("wrenhollow:" + UTF8ToString(key), String(value)); return 1; } catch (e) { return 0; }
});
EM_JS(void, wh_kv_delete, (const char* key), {
    try { localStorage.removeItem("wrenhollow:" + UTF8ToString(key)); } catch (e) {}
});

// ---- The vibration API: one duration, or on/off timings ------------------------------------------------
EM_JS(void, wh_vibrate, (const int* timings, int count), {
    try {
        if (!navigator.vibrate) return;
        var list = [];
        for (var i = 0; i < count; ++i) list.push(HEAP32[(timings >> 2) + i]);
        navigator.vibrate(list.length === 1 ? list[0] : list);
        window.whState.vibrations = (window.whState.vibrations || 0) + 1;
    } catch (e) {}
});

// ---- The page ------------------------------------------------------------------------------------------
EM_JS(void, wh_page_init, (), {
    window.whState = window.whState || {};
    var s = window.whState;
    s.frames = 0; s.pointerDowns = 0; s.pointerUps = 0; s.pointerHeld = false;
    s.pointerX = 0; s.pointerY = 0; s.dragMaxDx = 0; s.touchEvents = 0; s.width = 0; s.height = 0;
    s.game = s.game || {};
    // GLFW turns touches into mouse presses with stale positions; touches come through the HTML5 API.
    var c = Module['canvas'];
    if (c && typeof GLFW !== 'undefined') {
        c.removeEventListener('touchstart', GLFW.onMouseButtonDown, true);
        c.removeEventListener('touchend', GLFW.onMouseButtonUp, true);
        c.removeEventListener('touchcancel', GLFW.onMouseButtonUp, true);
        c.removeEventListener('touchmove', GLFW.onMousemove, true);
    }
});
EM_JS(void, wh_page_frame, (int frames, int downs, int ups, int held, double x, double y, double dragMaxDx, int w, int h,
                            double frameMs), {
    var s = window.whState;
    s.frameMs = frameMs;
    s.frames = frames; s.pointerDowns = downs; s.pointerUps = ups; s.pointerHeld = !!held;
    s.pointerX = x; s.pointerY = y; s.dragMaxDx = dragMaxDx; s.width = w; s.height = h;
    if (frames === 1) {
        s.firstFrameMs = performance.now();
        if (typeof window.whOnFirstFrame === 'function') window.whOnFirstFrame();
    }
});
EM_JS(void, wh_page_error, (const char* text), {
    var message = UTF8ToString(text);
    if (typeof window.showError === 'function') window.showError(message);
    else window.whState.error = message;
});
EM_JS(void, wh_page_touch, (), { window.whState.touchEvents++; });
// 1 when the browser's WebGL 2 runs on a software rasteriser (SwiftShader, llvmpipe, softpipe: headless and
// GPU-less browsers). Asked of a throw-away context, since the canvas' own attributes are fixed at creation.
EM_JS(int, wh_software_webgl, (), {
    try {
        var gl = document.createElement('canvas').getContext('webgl2');
        if (!gl) return 0;
        var info = gl.getExtension('WEBGL_debug_renderer_info');
        var name = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER));
        var lose = gl.getExtension('WEBGL_lose_context');
        if (lose) lose.loseContext();
        window.whState = window.whState || {};
        window.whState.webglRenderer = name;
        return /swiftshader|llvmpipe|softpipe|software/i.test(name) ? 1 : 0;
    } catch (e) { return 0; }
});
// The page's safe-area insets (notches, rounded corners) in CSS pixels: top, right, bottom, left.
EM_JS(void, wh_safe_insets, (float* out), {
    var probe = window.whSafeProbe;
    if (!probe) {
        probe = document.createElement('div');
        probe.style.cssText = 'position:fixed;left:0;top:0;width:0;height:0;visibility:hidden;pointer-events:none;' +
            'padding:env(safe-area-inset-top) env(safe-area-inset-right) env(safe-area-inset-bottom) env(safe-area-inset-left)';
        document.body.appendChild(probe);
        window.whSafeProbe = probe;
    }
    var cs = getComputedStyle(probe);
    HEAPF32[(out >> 2) + 0] = parseFloat(cs.paddingTop) || 0;
    HEAPF32[(out >> 2) + 1] = parseFloat(cs.paddingRight) || 0;
    HEAPF32[(out >> 2) + 2] = parseFloat(cs.paddingBottom) || 0;
    HEAPF32[(out >> 2) + 3] = parseFloat(cs.paddingLeft) || 0;
});
EM_JS(void, wh_page_publish, (const char* key, double value), { window.whState.game[UTF8ToString(key)] = value; });
EM_JS(double, wh_canvas_scale, (), {
    var c = Module['canvas'];
    return c && c.clientWidth > 0 ? c.width / c.clientWidth : 1;
});
// clang-format on

namespace wh::platform {
namespace {

class WebStore : public prefs::Store {
public:
    int GetInt(std::string_view key, int def) override { return wh_kv_get(Key(key), def); }
    void SetInt(std::string_view key, int value) override {
        if (!wh_kv_set(Key(key), value))
            Log::Error(Format("prefs: browser storage refused %s", _key.c_str()));
    }
    bool HasKey(std::string_view key) override { return wh_kv_has(Key(key)) != 0; }
    void DeleteKey(std::string_view key) override { wh_kv_delete(Key(key)); }
    // Every write above is already in local storage, which the browser keeps across reloads.
    void Save() override {}

private:
    const char* Key(std::string_view key) {
        _key.assign(key.data(), key.size());
        return _key.c_str();
    }
    std::string _key;
};

class WebHaptics : public haptics::IHapticsBackend {
public:
    void Play(haptics::HapticPattern pattern) override {
        const auto timings = haptics::PatternTimings(pattern);
        wh_vibrate(timings.data(), static_cast<int>(timings.size()));
    }
    void Vibrate(int milliseconds) override { wh_vibrate(&milliseconds, 1); }
};

struct Web {
    Engine* engine = nullptr;
    GLFWwindow* window = nullptr;
    render::Renderer* renderer = nullptr;
    RunOptions options;
    int width = 0, height = 0;
    double last = 0;
    uint64_t frames = 0;
    int downs = 0, ups = 0;
    float downX = 0, dragMaxDx = 0;
    bool mouseHeld = false;
    int timingFps = -2;
    double busyMs = 0; // time spent in frames
    bool vsync = true;
};
Web g_web;

void PushTouches(input::PointerAction action, const EmscriptenTouchEvent* e) {
    if (!input::Input::Exists()) return;
    const float scale = static_cast<float>(wh_canvas_scale());
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        const Vector2 pixel{static_cast<float>(t.targetX) * scale,
                            static_cast<float>(g_web.height) - static_cast<float>(t.targetY) * scale};
        input::Input::Current().PushPointer(action, pixel, static_cast<int>(t.identifier));
    }
    wh_page_touch();
}

EM_BOOL OnTouchStart(int, const EmscriptenTouchEvent* e, void*) {
    PushTouches(input::PointerAction::Down, e);
    return EM_TRUE; // no compatibility mouse events
}
EM_BOOL OnTouchMove(int, const EmscriptenTouchEvent* e, void*) {
    PushTouches(input::PointerAction::Move, e);
    return EM_TRUE;
}
EM_BOOL OnTouchEnd(int, const EmscriptenTouchEvent* e, void*) {
    PushTouches(input::PointerAction::Up, e);
    return EM_TRUE;
}

Vector2 MousePixel(double x, double y) {
    // Emscripten's GLFW reports the cursor in canvas pixels.
    return {static_cast<float>(x), static_cast<float>(g_web.height) - static_cast<float>(y)};
}
void OnMouseButton(GLFWwindow* w, int button, int action, int) {
    if (button != GLFW_MOUSE_BUTTON_LEFT || !input::Input::Exists()) return;
    double x = 0, y = 0;
    glfwGetCursorPos(w, &x, &y);
    g_web.mouseHeld = action == GLFW_PRESS;
    input::Input::Current().PushPointer(
        action == GLFW_PRESS ? input::PointerAction::Down : input::PointerAction::Up, MousePixel(x, y));
}
void OnCursor(GLFWwindow*, double x, double y) {
    if (g_web.mouseHeld && input::Input::Exists())
        input::Input::Current().PushPointer(input::PointerAction::Move, MousePixel(x, y));
}
void OnKey(GLFWwindow*, int key, int, int action, int) {
    if (action == GLFW_REPEAT || !input::Input::Exists()) return;
    if (auto k = FromGlfwKey(key)) input::Input::Current().PushKey(*k, action == GLFW_PRESS);
}

// Sizes the canvas's drawing buffer to its CSS size at the device's pixel ratio.
void FitCanvas() {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size("#canvas", &cssW, &cssH);
    const double ratio = emscripten_get_device_pixel_ratio();
    const int w = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
    const int h = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
    if (w == g_web.width && h == g_web.height) return;
    g_web.width = w;
    g_web.height = h;
    emscripten_set_canvas_element_size("#canvas", w, h);
    const Vector2 size{static_cast<float>(w), static_cast<float>(h)};
    g_web.renderer->SetFramebufferSize(w, h);
    camera::Camera::SetScreenSize(size);
    if (input::Input::Exists()) {
        input::Input& in = input::Input::Current();
        in.SetScreenSize(size);
        float inset[4] = {0, 0, 0, 0}; // top, right, bottom, left
        wh_safe_insets(inset);
        const float r = static_cast<float>(ratio);
        in.SetSafeArea({{inset[3] * r, inset[2] * r}, {size.x - inset[1] * r, size.y - inset[0] * r}});
    }
}

// Follows Engine::TargetFrameRate and VSync: the display's rate through requestAnimationFrame, or a timer.
void ApplyTiming() {
    Engine& e = *g_web.engine;
    const int fps = e.VSync || e.TargetFrameRate <= 0 ? -1 : e.TargetFrameRate;
    if (fps == g_web.timingFps) return;
    g_web.timingFps = fps;
    if (fps < 0)
        emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
    else
        emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, std::max(1, 1000 / fps));
}

void Frame() {
    Web& w = g_web;
    Engine& e = *w.engine;
    if (e.QuitRequested || (w.options.MaxFrames > 0 && w.frames >= w.options.MaxFrames)) {
        emscripten_cancel_main_loop();
        return;
    }
    FitCanvas();
    const double now = emscripten_get_now();
    const float delta = w.last == 0 ? 1.0f / 60.0f : static_cast<float>((now - w.last) / 1000.0);
    w.last = now;
    e.Frame(delta);
    ++w.frames;
    w.busyMs += emscripten_get_now() - now;
    ApplyTiming();

    double x = 0, y = 0;
    int held = 0;
    if (input::Input::Exists()) {
        const input::Input& in = input::Input::Current();
        if (in.PointerWentDown()) {
            ++w.downs;
            w.downX = in.PointerPosition().x;
        }
        if (in.PointerWentUp()) ++w.ups;
        if (in.PointerHeld()) w.dragMaxDx = std::max(w.dragMaxDx, std::abs(in.PointerPosition().x - w.downX));
        x = in.PointerPosition().x;
        y = in.PointerPosition().y;
        held = in.PointerHeld() ? 1 : 0;
    }
    wh_page_frame(static_cast<int>(w.frames), w.downs, w.ups, held, x, y, w.dragMaxDx, w.width, w.height,
                  w.busyMs / static_cast<double>(w.frames));
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (e->hidden) prefs::Prefs::Save();
    return EM_FALSE;
}

} // namespace

// The page's console (and the browser tests) can read and write the game's preferences:
// Module.ccall('wh_prefs_set', null, ['string', 'number'], ['key', 5]).
extern "C" {
EMSCRIPTEN_KEEPALIVE void wh_prefs_set(const char* key, int value) {
    prefs::Prefs::SetInt(key, value);
    prefs::Prefs::Save();
}
EMSCRIPTEN_KEEPALIVE int wh_prefs_get(const char* key, int def) {
    return prefs::Prefs::GetInt(key, def);
}
EMSCRIPTEN_KEEPALIVE int wh_prefs_has(const char* key) {
    return prefs::Prefs::HasKey(key) ? 1 : 0;
}
}

prefs::Store& WebPrefs() {
    static WebStore store;
    return store;
}

void PublishWeb(const char* key, double value) {
    wh_page_publish(key, value);
}

int RunWeb(Engine& engine, const RunOptions& options) {
    g_web.engine = &engine;
    g_web.options = options;
    if (!glfwInit()) {
        Log::Error("platform: GLFW did not start in this browser");
        wh_page_error("Wrenhollow: GLFW did not start in this browser");
        return 1;
    }
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    // No alpha channel: the canvas is opaque, so blended meshes never let the page show through it and the
    // compositor need not blend it.
    glfwWindowHint(GLFW_ALPHA_BITS, 0);
    // Smooth edges (4x multisampling) where a GPU draws: phones have it to spare. A software rasteriser pays
    // for every sample and the resolve on the CPU (in headless Chromium's SwiftShader that more than doubled
    // the cost of a level frame), so there the canvas is single-sampled.
    const bool software = wh_software_webgl() != 0;
    if (software) Log::Info("platform: WebGL runs on a software rasteriser; the canvas is not multisampled");
    glfwWindowHint(GLFW_SAMPLES, software ? 0 : 4);
    g_web.window = glfwCreateWindow(options.Width, options.Height, options.Title.c_str(), nullptr, nullptr);
    if (!g_web.window) {
        Log::Error("platform: this browser offers no WebGL 2 context");
        wh_page_error("Wrenhollow: this browser offers no WebGL 2 context");
        return 1;
    }
    glfwMakeContextCurrent(g_web.window);
    wh_page_init();
    static WebHaptics vibration;
    haptics::Haptics::SetBackend(&vibration);
    emscripten_set_touchstart_callback("#canvas", nullptr, EM_TRUE, OnTouchStart);
    emscripten_set_touchmove_callback("#canvas", nullptr, EM_TRUE, OnTouchMove);
    emscripten_set_touchend_callback("#canvas", nullptr, EM_TRUE, OnTouchEnd);
    emscripten_set_touchcancel_callback("#canvas", nullptr, EM_TRUE, OnTouchEnd);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
    glfwSetMouseButtonCallback(g_web.window, OnMouseButton);
    glfwSetCursorPosCallback(g_web.window, OnCursor);
    glfwSetKeyCallback(g_web.window, OnKey);

    g_web.renderer = engine.FindService<render::Renderer>();
    if (!g_web.renderer) g_web.renderer = &render::Renderer::Install(engine, options.Render);
    if (!g_web.renderer->Ready()) {
        Log::Error("platform: the renderer could not start on WebGL 2");
        wh_page_error("Wrenhollow: the renderer could not start on WebGL 2");
        return 1;
    }
    FitCanvas();
    if (options.Start && !options.Start()) {
        Log::Error("platform: the game could not start");
        wh_page_error("Wrenhollow: the game could not start");
        return 1;
    }
    emscripten_set_main_loop(Frame, 0, 1);
    return 0; // not reached: the browser runs the loop
}

} // namespace wh::platform
#endif
