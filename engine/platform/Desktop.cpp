// The desktop backend: a GLFW window with an OpenGL ES 3.0 context (GLX or EGL, llvmpipe under Xvfb),
// the mouse as the finger, keys for the axes, vsync and the target frame rate the game asks for.
#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/GameCall.h"
#include "engine/platform/GlfwKeys.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Gl.h"
#include "engine/render/Renderer.h"

#include <GLFW/glfw3.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace wh::platform {
namespace {

struct Desktop {
    Engine* engine = nullptr;
    GLFWwindow* window = nullptr;
    render::Renderer* renderer = nullptr;
    bool mouseHeld = false;
    int framebufferWidth = 0, framebufferHeight = 0;
    bool resized = true;
    bool screenshotKey = false;
    bool hadFocus = false; // a window that never had focus (a display without a window manager) never pauses
    bool failed = false;   // an error escaped a call into the game: the loop ends
};

Vector2 CursorPixel(Desktop& d, double x, double y) {
    // Cursor positions are in screen coordinates; the framebuffer may be larger (high-DPI).
    int ww = 1, wh = 1;
    glfwGetWindowSize(d.window, &ww, &wh);
    const float sx = static_cast<float>(d.framebufferWidth) / static_cast<float>(ww > 0 ? ww : 1);
    const float sy = static_cast<float>(d.framebufferHeight) / static_cast<float>(wh > 0 ? wh : 1);
    return {static_cast<float>(x) * sx, static_cast<float>(d.framebufferHeight) - static_cast<float>(y) * sy};
}

Desktop& Of(GLFWwindow* w) {
    return *static_cast<Desktop*>(glfwGetWindowUserPointer(w));
}

// GLFW calls back from inside glfwPollEvents, C code that an exception must never cross.
template <class F> void CallFromEvent(GLFWwindow* w, const char* where, F&& body) {
    Desktop& d = Of(w);
    if (!d.failed && CallGame(where, body)) d.failed = true;
}

void OnFramebufferSize(GLFWwindow* w, int width, int height) {
    Desktop& d = Of(w);
    d.framebufferWidth = width;
    d.framebufferHeight = height;
    d.resized = true;
}

void OnMouseButton(GLFWwindow* w, int button, int action, int) {
    CallFromEvent(w, "mouse button", [&] {
        Desktop& d = Of(w);
        input::Input* in = d.engine->FindService<input::Input>();
        if (button != GLFW_MOUSE_BUTTON_LEFT || !in) return;
        double x = 0, y = 0;
        glfwGetCursorPos(w, &x, &y);
        d.mouseHeld = action == GLFW_PRESS;
        in->PushPointer(action == GLFW_PRESS ? input::PointerAction::Down : input::PointerAction::Up,
                        CursorPixel(d, x, y));
    });
}

void OnCursor(GLFWwindow* w, double x, double y) {
    CallFromEvent(w, "mouse move", [&] {
        Desktop& d = Of(w);
        input::Input* in = d.engine->FindService<input::Input>();
        if (d.mouseHeld && in) in->PushPointer(input::PointerAction::Move, CursorPixel(d, x, y));
    });
}

void OnKey(GLFWwindow* w, int key, int, int action, int) {
    CallFromEvent(w, "key", [&] {
        if (action == GLFW_REPEAT) return;
        if (key == GLFW_KEY_F12 && action == GLFW_PRESS) Of(w).screenshotKey = true;
        input::Input* in = Of(w).engine->FindService<input::Input>();
        if (auto k = FromGlfwKey(key); k && in) in->PushKey(*k, action == GLFW_PRESS);
    });
}

// The game pauses while the window has no focus and goes on where it was when the focus returns.
void OnFocus(GLFWwindow* w, int focused) {
    CallFromEvent(w, "window focus", [&] {
        Desktop& d = Of(w);
        if (focused) d.hadFocus = true;
        if (!focused && !d.hadFocus) return;
        d.mouseHeld = d.mouseHeld && focused;
        d.engine->SetPaused(!focused);
        // Nothing said so far may be lost to a game closed while in the background.
        if (!focused) prefs::Prefs::Save();
    });
}

void OnError(int code, const char* text) {
    Log::Warning(Format("platform: GLFW error 0x%x: %s", code, text));
}

GLFWwindow* OpenWindow(const RunOptions& o) {
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    GLFWwindow* w = glfwCreateWindow(o.Width, o.Height, o.Title.c_str(), nullptr, nullptr);
    if (w) return w;
    // Some X servers offer GLES only through EGL.
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
    return glfwCreateWindow(o.Width, o.Height, o.Title.c_str(), nullptr, nullptr);
}

} // namespace

int RunDesktop(Engine& engine, const RunOptions& options, bool& opened) {
    opened = false;
    glfwSetErrorCallback(OnError);
    if (!glfwInit()) return 1;
    Desktop d;
    d.engine = &engine;
    d.window = OpenWindow(options);
    if (!d.window) {
        glfwTerminate();
        return 1;
    }
    glfwMakeContextCurrent(d.window);
    glfwSetWindowUserPointer(d.window, &d);
    glfwSetFramebufferSizeCallback(d.window, OnFramebufferSize);
    glfwSetMouseButtonCallback(d.window, OnMouseButton);
    glfwSetCursorPosCallback(d.window, OnCursor);
    glfwSetKeyCallback(d.window, OnKey);
    glfwSetWindowFocusCallback(d.window, OnFocus);
    glfwGetFramebufferSize(d.window, &d.framebufferWidth, &d.framebufferHeight);
    opened = true;

    // The renderer's GL objects go while the context still exists; the rest of the engine is its owner's.
    auto close = [&](int code) {
        if (d.renderer) d.renderer->Shutdown();
        glfwDestroyWindow(d.window);
        glfwTerminate();
        return code;
    };
    bool started = false;
    if (CallGame("start-up", [&] { started = !options.Start || options.Start(Backend::Desktop); })) {
        d.renderer = engine.FindService<render::Renderer>();
        return close(1);
    }
    d.renderer = engine.FindService<render::Renderer>();
    if (!started) {
        Log::Error("platform: the game could not start");
        return close(1);
    }
    if (!d.renderer || !d.renderer->Ready()) {
        Log::Error("platform: the renderer could not start on this GL context");
        return close(1);
    }
    Log::Info(Format("platform: window %dx%d, GL %s on %s", d.framebufferWidth, d.framebufferHeight,
                     reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                     reinterpret_cast<const char*>(glGetString(GL_RENDERER))));

    using Clock = std::chrono::steady_clock;
    bool vsync = !engine.VSync; // forces the first swap-interval call
    auto last = Clock::now();
    auto deadline = last;
    uint64_t frames = 0;
    double busy = 0; // seconds spent in frames and buffer swaps, without the frame limiter's sleep
    while (!glfwWindowShouldClose(d.window) && !engine.QuitRequested &&
           (options.MaxFrames == 0 || frames < options.MaxFrames)) {
        glfwPollEvents();
        if (d.failed) break;
        if (d.resized) {
            d.resized = false;
            const Vector2 size{static_cast<float>(d.framebufferWidth),
                               static_cast<float>(d.framebufferHeight)};
            d.renderer->SetFramebufferSize(d.framebufferWidth, d.framebufferHeight);
            camera::Camera::SetScreenSize(size);
            if (auto* in = engine.FindService<input::Input>()) in->SetScreenSize(size);
        }
        if (vsync != engine.VSync) {
            vsync = engine.VSync;
            glfwSwapInterval(vsync ? 1 : 0);
        }
        ++frames;
        if (frames == options.MaxFrames && !options.ScreenshotPath.empty())
            d.renderer->RequestScreenshot(options.ScreenshotPath);
        if (d.screenshotKey) {
            d.screenshotKey = false;
            d.renderer->RequestScreenshot(
                Format("wrenhollow-%llu.png", static_cast<unsigned long long>(frames)));
        }
        const auto now = Clock::now();
        const float delta = std::chrono::duration<float>(now - last).count();
        last = now;
        if (CallGame("frame", [&] { engine.Frame(delta); })) {
            d.failed = true;
            break;
        }
        glfwSwapBuffers(d.window);
        busy += std::chrono::duration<double>(Clock::now() - now).count();

        // The target frame rate: sleep to the next frame's deadline (vsync alone cannot go below the
        // display).
        if (engine.TargetFrameRate > 0) {
            const auto period = std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(1.0 / engine.TargetFrameRate));
            deadline += period;
            const auto after = Clock::now();
            if (deadline < after - period)
                deadline = after; // far behind: start again from now
            else if (deadline > after)
                std::this_thread::sleep_until(deadline);
        } else {
            deadline = Clock::now();
        }
    }
    if (frames > 0)
        Log::Info(Format("platform: %llu frames, %.2f ms of work per frame (game, render, swap)",
                         static_cast<unsigned long long>(frames),
                         busy * 1000.0 / static_cast<double>(frames)));
    return close(d.failed ? 1 : 0);
}

} // namespace wh::platform
