// The web backend: emscripten's main loop on the page's canvas (sized to fill the page at the device's
// pixel ratio), touch through the HTML5 touch events, mouse and keys through GLFW, preferences in the
// browser's local storage, and a read-out of input and game state on `window.whState` for tests.
//
// Its state is a service of the engine it runs (WebLoop), handed to every browser callback as user data.
// Each callback runs the game through CallGame: an error shows on the page's error panel and ends the loop,
// which lets go of the page (callbacks, window) and then hands the exit code to RunOptions::Finished.
#if defined(__EMSCRIPTEN__)
#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/haptics/Haptics.h"
#include "engine/input/Input.h"
#include "engine/platform/GameCall.h"
#include "engine/platform/GlfwKeys.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Renderer.h"

#include <GLFW/glfw3.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

// The JavaScript bodies below must stay as written: the C++ formatter would break their operators.
// clang-format off
// ---- Browser local storage ----------------------------------------------------------------------------
// Keys carry a prefix so that other pages of the same origin never collide with the game's.
EM_JS(int, wh_kv_get, (const char* key, int def), {
    try {
        var v = localStorage.getItem("wrenhollow:" + UTF8ToString(key));
        return v === null ? def : (parseInt(v, 10) | 0);
    } catch (e) {
        return def;
    }
});
EM_JS(int, wh_kv_has, (const char* key), {
    try {
        return localStorage.getItem("wrenhollow:" + UTF8ToString(key)) === null ? 0 : 1;
    } catch (e) {
        return 0;
    }
});
EM_JS(int, wh_kv_set, (const char* key, int value), {
    try {
        localStorage.setItem("wrenhollow:" + UTF8ToString(key), String(value));
        return 1;
    } catch (e) {
        return 0;
    }
});
EM_JS(void, wh_kv_delete, (const char* key), {
    try {
        localStorage.removeItem("wrenhollow:" + UTF8ToString(key));
    } catch (e) {
    }
});

// ---- The vibration API: one duration, or on/off timings ------------------------------------------------
EM_JS(void, wh_vibrate, (const int* timings, int count), {
    try {
        if (!navigator.vibrate) return;
        var list = [];
        for (var i = 0; i < count; ++i) list.push(HEAP32[(timings >> 2) + i]);
        navigator.vibrate(list.length === 1 ? list[0] : list);
        window.whState.vibrations = (window.whState.vibrations || 0) + 1;
    } catch (e) {
    }
});

// ---- The page ------------------------------------------------------------------------------------------
EM_JS(void, wh_page_init, (), {
    window.whState = window.whState || {};
    var s = window.whState;
    s.frames = 0;
    s.pointerDowns = 0;
    s.pointerUps = 0;
    s.pointerHeld = false;
    s.pointerX = 0;
    s.pointerY = 0;
    s.dragMaxDx = 0;
    s.touchEvents = 0;
    s.width = 0;
    s.height = 0;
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
EM_JS(void, wh_page_frame,
      (int frames, int downs, int ups, int held, double x, double y, double dragMaxDx, int w, int h,
       double frameMs, int paused, double gameTime),
      {
          var s = window.whState;
          s.paused = !!paused;
          s.gameTime = gameTime;
          s.frameMs = frameMs;
          s.frames = frames;
          s.pointerDowns = downs;
          s.pointerUps = ups;
          s.pointerHeld = !!held;
          s.pointerX = x;
          s.pointerY = y;
          s.dragMaxDx = dragMaxDx;
          s.width = w;
          s.height = h;
          if (frames === 1) {
              s.firstFrameMs = performance.now();
              if (typeof window.whOnFirstFrame === 'function') window.whOnFirstFrame();
          }
      });
EM_JS(void, wh_page_error, (const char* text), {
    var message = UTF8ToString(text);
    window.whState = window.whState || {};
    if (typeof window.showError === 'function')
        window.showError(message);
    else
        window.whState.error = message;
});
EM_JS(void, wh_page_stopped, (int code), { window.whState.stopped = code; });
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
    } catch (e) {
        return 0;
    }
});
// The page's safe-area insets (notches, rounded corners) in CSS pixels: top, right, bottom, left.
EM_JS(void, wh_safe_insets, (float* out), {
    var probe = window.whSafeProbe;
    if (!probe) {
        probe = document.createElement('div');
        probe.style.cssText =
            'position:fixed;left:0;top:0;width:0;height:0;visibility:hidden;pointer-events:none;' +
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
EM_JS(void, wh_page_publish, (const char* key, double value),
      { window.whState.game[UTF8ToString(key)] = value; });
EM_JS(void, wh_page_publish_json, (const char* key, const char* json), {
    try {
        window.whState[UTF8ToString(key)] = JSON.parse(UTF8ToString(json));
    } catch (e) {
        window.whState[UTF8ToString(key)] = { error: String(e) };
    }
});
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

// Shows an error on the page's error panel, prefixed with the program's name.
void ShowOnPage(const std::string& text) {
    wh_page_error(("Wrenhollow stopped: " + text).c_str());
}

class WebLoop {
public:
    WebLoop(Engine& engine, RunOptions options) : _engine(engine), _options(std::move(options)) {}
    WebLoop(const WebLoop&) = delete;
    WebLoop& operator=(const WebLoop&) = delete;

    // Opens the canvas's context, starts the game and hands the frames to the browser: LoopContinues, or
    // the exit code of a start that failed (the page let go of, the error on it).
    int Start();

private:
    static WebLoop& Of(void* self) { return *static_cast<WebLoop*>(self); }
    static void Tick(void* self) { Of(self).Frame(); }
    static EM_BOOL OnTouchStart(int, const EmscriptenTouchEvent* e, void* self);
    static EM_BOOL OnTouchMove(int, const EmscriptenTouchEvent* e, void* self);
    static EM_BOOL OnTouchEnd(int, const EmscriptenTouchEvent* e, void* self);
    static EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self);
    static const char* OnBeforeUnload(int, const void*, void* self);
    static void OnMouseButton(GLFWwindow* w, int button, int action, int);
    static void OnCursor(GLFWwindow* w, double x, double y);
    static void OnKey(GLFWwindow* w, int key, int, int action, int);
    static WebLoop& OfWindow(GLFWwindow* w) { return Of(glfwGetWindowUserPointer(w)); }

    // Runs a call into the game; an error that escapes it goes on the page and ends the loop at the next
    // frame callback (never inside an event handler, which may run while the engine is mid-frame).
    template <class F> void Call(const char* where, F&& body) {
        if (_failed) return;
        if (auto error = CallGame(where, body)) {
            _failed = true;
            ShowOnPage(*error);
        }
    }
    input::Input* InputService() { return _engine.FindService<input::Input>(); }
    void PushTouches(input::PointerAction action, const EmscriptenTouchEvent* e);
    Vector2 MousePixel(double x, double y) const;
    void FitCanvas();
    void ApplyTiming();
    void Frame();
    void Publish();
    void LetGo();
    void End(int code);

    Engine& _engine;
    RunOptions _options;
    GLFWwindow* _window = nullptr;
    render::Renderer* _renderer = nullptr;
    WebHaptics _vibration;
    bool _callbacksSet = false;
    bool _failed = false;
    int _width = 0, _height = 0;
    double _last = 0;
    uint64_t _frames = 0;
    int _downs = 0, _ups = 0;
    float _downX = 0, _dragMaxDx = 0;
    bool _mouseHeld = false;
    int _timingFps = -2;
    double _busyMs = 0; // time spent in frames
};

void WebLoop::PushTouches(input::PointerAction action, const EmscriptenTouchEvent* e) {
    Call("touch", [&] {
        input::Input* in = InputService();
        if (!in) return;
        const float scale = static_cast<float>(wh_canvas_scale());
        for (int i = 0; i < e->numTouches; ++i) {
            const EmscriptenTouchPoint& t = e->touches[i];
            if (!t.isChanged) continue;
            const Vector2 pixel{static_cast<float>(t.targetX) * scale,
                                static_cast<float>(_height) - static_cast<float>(t.targetY) * scale};
            in->PushPointer(action, pixel, static_cast<int>(t.identifier));
        }
    });
    wh_page_touch();
}

EM_BOOL WebLoop::OnTouchStart(int, const EmscriptenTouchEvent* e, void* self) {
    Of(self).PushTouches(input::PointerAction::Down, e);
    return EM_TRUE; // no compatibility mouse events
}
EM_BOOL WebLoop::OnTouchMove(int, const EmscriptenTouchEvent* e, void* self) {
    Of(self).PushTouches(input::PointerAction::Move, e);
    return EM_TRUE;
}
EM_BOOL WebLoop::OnTouchEnd(int, const EmscriptenTouchEvent* e, void* self) {
    Of(self).PushTouches(input::PointerAction::Up, e);
    return EM_TRUE;
}

// A hidden page pauses the game (it goes on where it was once the page shows again) and flushes the
// preferences, since a hidden page may be closed without another word.
EM_BOOL WebLoop::OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
    WebLoop& web = Of(self);
    const bool hidden = e->hidden != 0;
    web.Call(hidden ? "page hidden" : "page shown", [&] {
        if (hidden) web._mouseHeld = false;
        web._engine.SetPaused(hidden);
        if (hidden) prefs::Prefs::Save();
    });
    return EM_FALSE;
}

// The page is being closed or left: the last chance to flush the preferences. Returns no text, so the
// browser asks the player nothing.
const char* WebLoop::OnBeforeUnload(int, const void*, void* self) {
    Of(self).Call("page closed", [] { prefs::Prefs::Save(); });
    return nullptr;
}

Vector2 WebLoop::MousePixel(double x, double y) const {
    // Emscripten's GLFW reports the cursor in canvas pixels.
    return {static_cast<float>(x), static_cast<float>(_height) - static_cast<float>(y)};
}
void WebLoop::OnMouseButton(GLFWwindow* w, int button, int action, int) {
    WebLoop& web = OfWindow(w);
    web.Call("mouse button", [&] {
        input::Input* in = web.InputService();
        if (button != GLFW_MOUSE_BUTTON_LEFT || !in) return;
        double x = 0, y = 0;
        glfwGetCursorPos(w, &x, &y);
        web._mouseHeld = action == GLFW_PRESS;
        in->PushPointer(action == GLFW_PRESS ? input::PointerAction::Down : input::PointerAction::Up,
                        web.MousePixel(x, y));
    });
}
void WebLoop::OnCursor(GLFWwindow* w, double x, double y) {
    WebLoop& web = OfWindow(w);
    web.Call("mouse move", [&] {
        input::Input* in = web.InputService();
        if (web._mouseHeld && in) in->PushPointer(input::PointerAction::Move, web.MousePixel(x, y));
    });
}
void WebLoop::OnKey(GLFWwindow* w, int key, int, int action, int) {
    WebLoop& web = OfWindow(w);
    web.Call("key", [&] {
        input::Input* in = web.InputService();
        if (action == GLFW_REPEAT || !in) return;
        if (auto k = FromGlfwKey(key)) in->PushKey(*k, action == GLFW_PRESS);
    });
}

// Sizes the canvas's drawing buffer to its CSS size at the device's pixel ratio.
void WebLoop::FitCanvas() {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size("#canvas", &cssW, &cssH);
    const double ratio = emscripten_get_device_pixel_ratio();
    const int w = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
    const int h = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
    if (w == _width && h == _height) return;
    _width = w;
    _height = h;
    emscripten_set_canvas_element_size("#canvas", w, h);
    const Vector2 size{static_cast<float>(w), static_cast<float>(h)};
    _renderer->SetFramebufferSize(w, h);
    camera::Camera::SetScreenSize(size);
    if (input::Input* in = InputService()) {
        in->SetScreenSize(size);
        float inset[4] = {0, 0, 0, 0}; // top, right, bottom, left
        wh_safe_insets(inset);
        const float r = static_cast<float>(ratio);
        in->SetSafeArea({{inset[3] * r, inset[2] * r}, {size.x - inset[1] * r, size.y - inset[0] * r}});
    }
}

// Follows Engine::TargetFrameRate and VSync, always through requestAnimationFrame: a frame rate limit takes
// every n-th display frame (n = 60 / the limit, rounded; displays are taken as 60 Hz). A timer-driven loop
// is not paced by the display: when the machine cannot keep up, its timer tasks crowd out the browser's
// animation frames, and with them the touch moves the browser delivers on those frames, for seconds.
void WebLoop::ApplyTiming() {
    const int fps = _engine.VSync || _engine.TargetFrameRate <= 0 ? -1 : _engine.TargetFrameRate;
    if (fps == _timingFps) return;
    _timingFps = fps;
    constexpr int DisplayRate = 60;
    const int interval = fps < 0 ? 1 : std::max(1, (DisplayRate + fps / 2) / fps);
    emscripten_set_main_loop_timing(EM_TIMING_RAF, interval);
}

void WebLoop::Frame() {
    if (_failed) return End(1);
    if (_engine.QuitRequested || (_options.MaxFrames > 0 && _frames >= _options.MaxFrames)) return End(0);
    FitCanvas();
    const double now = emscripten_get_now();
    const float delta = _last == 0 ? 1.0f / 60.0f : static_cast<float>((now - _last) / 1000.0);
    _last = now;
    Call("frame", [&] { _engine.Frame(delta); });
    if (_failed) return End(1);
    ++_frames;
    _busyMs += emscripten_get_now() - now;
    ApplyTiming();
    Publish();
}

void WebLoop::Publish() {
    double x = 0, y = 0;
    int held = 0;
    if (const input::Input* in = InputService()) {
        if (in->PointerWentDown()) {
            ++_downs;
            _downX = in->PointerPosition().x;
        }
        if (in->PointerWentUp()) ++_ups;
        if (in->PointerHeld()) _dragMaxDx = std::max(_dragMaxDx, std::abs(in->PointerPosition().x - _downX));
        x = in->PointerPosition().x;
        y = in->PointerPosition().y;
        held = in->PointerHeld() ? 1 : 0;
    }
    wh_page_frame(static_cast<int>(_frames), _downs, _ups, held, x, y, _dragMaxDx, _width, _height,
                  _busyMs / static_cast<double>(_frames), _engine.Paused() ? 1 : 0, _engine.Time().Time);
}

// Nothing of the page calls into the game after this: callbacks, the vibration backend and the window go.
void WebLoop::LetGo() {
    if (_callbacksSet) {
        emscripten_set_touchstart_callback("#canvas", nullptr, EM_TRUE, nullptr);
        emscripten_set_touchmove_callback("#canvas", nullptr, EM_TRUE, nullptr);
        emscripten_set_touchend_callback("#canvas", nullptr, EM_TRUE, nullptr);
        emscripten_set_touchcancel_callback("#canvas", nullptr, EM_TRUE, nullptr);
        emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, nullptr);
        emscripten_set_beforeunload_callback(nullptr, nullptr);
        _callbacksSet = false;
    }
    haptics::Haptics::SetBackend(nullptr);
    if (_renderer) _renderer->Shutdown();
    _renderer = nullptr;
    if (_window) {
        glfwSetMouseButtonCallback(_window, nullptr);
        glfwSetCursorPosCallback(_window, nullptr);
        glfwSetKeyCallback(_window, nullptr);
        glfwDestroyWindow(_window);
        _window = nullptr;
    }
}

void WebLoop::End(int code) {
    emscripten_cancel_main_loop();
    LetGo();
    Log::Info(Format("platform: the browser's loop ended after %llu frames (exit code %d)",
                     static_cast<unsigned long long>(_frames), code));
    wh_page_stopped(code);
    // Last: Finished may destroy the engine, and this object with it.
    auto finished = std::move(_options.Finished);
    if (finished) finished(code);
}

int WebLoop::Start() {
    auto fail = [&](const std::string& error) {
        Log::Error("platform: " + error);
        ShowOnPage(error);
        LetGo();
        return 1;
    };
    if (!glfwInit()) return fail("GLFW did not start in this browser");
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
    _window = glfwCreateWindow(_options.Width, _options.Height, _options.Title.c_str(), nullptr, nullptr);
    if (!_window) return fail("this browser offers no WebGL 2 context");
    glfwMakeContextCurrent(_window);
    glfwSetWindowUserPointer(_window, this);
    wh_page_init();
    haptics::Haptics::SetBackend(&_vibration);
    emscripten_set_touchstart_callback("#canvas", this, EM_TRUE, OnTouchStart);
    emscripten_set_touchmove_callback("#canvas", this, EM_TRUE, OnTouchMove);
    emscripten_set_touchend_callback("#canvas", this, EM_TRUE, OnTouchEnd);
    emscripten_set_touchcancel_callback("#canvas", this, EM_TRUE, OnTouchEnd);
    emscripten_set_visibilitychange_callback(this, EM_FALSE, OnVisibility);
    emscripten_set_beforeunload_callback(this, OnBeforeUnload);
    _callbacksSet = true;
    glfwSetMouseButtonCallback(_window, OnMouseButton);
    glfwSetCursorPosCallback(_window, OnCursor);
    glfwSetKeyCallback(_window, OnKey);

    bool started = false;
    if (auto error =
            CallGame("start-up", [&] { started = !_options.Start || _options.Start(Backend::Web); })) {
        _renderer = _engine.FindService<render::Renderer>();
        return fail(*error);
    }
    _renderer = _engine.FindService<render::Renderer>();
    if (!started) return fail("the game could not start");
    if (!_renderer || !_renderer->Ready()) return fail("the renderer could not start on WebGL 2");
    FitCanvas();
    // Not simulating an endless loop: main returns and the runtime stays alive for the browser's frames,
    // without leaving main by a thrown unwind.
    emscripten_set_main_loop_arg(Tick, this, 0, 0);
    ApplyTiming();
    return LoopContinues;
}

} // namespace

// The page's console (and the browser tests) can read and write the game's preferences:
// Module.ccall('wh_prefs_set', null, ['string', 'number'], ['key', 5]).
extern "C" {
EMSCRIPTEN_KEEPALIVE void wh_prefs_set(const char* key, int value) {
    CallGame("wh_prefs_set", [&] {
        prefs::Prefs::SetInt(key, value);
        prefs::Prefs::Save();
    });
}
EMSCRIPTEN_KEEPALIVE int wh_prefs_get(const char* key, int def) {
    int value = def;
    CallGame("wh_prefs_get", [&] { value = prefs::Prefs::GetInt(key, def); });
    return value;
}
EMSCRIPTEN_KEEPALIVE int wh_prefs_has(const char* key) {
    int has = 0;
    CallGame("wh_prefs_has", [&] { has = prefs::Prefs::HasKey(key) ? 1 : 0; });
    return has;
}
}

prefs::Store& WebPrefs() {
    // Stateless but for a key buffer: local storage itself is the store, which outlives every engine.
    static WebStore store;
    return store;
}

void PublishWeb(const char* key, double value) {
    wh_page_publish(key, value);
}

void PublishJsonWeb(const char* key, const std::string& json) {
    wh_page_publish_json(key, json.c_str());
}

float CanvasScaleWeb() {
    return static_cast<float>(wh_canvas_scale());
}

void ShowErrorWeb(const std::string& text) {
    ShowOnPage(text);
}

int RunWeb(Engine& engine, const RunOptions& options) {
    return engine.AddService<WebLoop>(engine, options).Start();
}

} // namespace wh::platform
#endif
