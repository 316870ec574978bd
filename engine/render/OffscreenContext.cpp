/*
 * Brings up OpenGL ES with no window: a surfaceless EGL display, a context made current without a
 * surface, then a framebuffer object to draw into. Create runs these steps in order; a failing one
 * stores its error text and returns false, and the destructor releases what was already made. The
 * context is current on the thread that called Create, so GL calls belong there.
 */
#include "engine/render/OffscreenContext.h"

#include "engine/render/Gl.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

namespace wh::render {

struct OffscreenContext::Impl {
    EGLDisplay Display = EGL_NO_DISPLAY;
    EGLContext Context = EGL_NO_CONTEXT;
    GLuint Framebuffer = 0, Colour = 0, Depth = 0;
};

OffscreenContext::OffscreenContext() : _impl(std::make_unique<Impl>()) {}

OffscreenContext::~OffscreenContext() {
    Impl& d = *_impl;
    if (d.Context != EGL_NO_CONTEXT) {
        // The GL objects go while their context still exists, then the context, then the display.
        // Names still at 0 are ignored by the delete calls.
        glDeleteFramebuffers(1, &d.Framebuffer);
        glDeleteRenderbuffers(1, &d.Colour);
        glDeleteRenderbuffers(1, &d.Depth);
        eglMakeCurrent(d.Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(d.Display, d.Context);
    }
    if (d.Display != EGL_NO_DISPLAY) eglTerminate(d.Display);
    eglReleaseThread(); // the thread's EGL state, which would otherwise outlive the display
}

// The framebuffer is made last and reset when incomplete, so a non-zero name means that Create got
// through its steps.
bool OffscreenContext::Valid() const {
    return _impl->Framebuffer != 0;
}

bool OffscreenContext::Create(int width, int height) {
    Impl& d = *_impl;
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay)
        d.Display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (d.Display == EGL_NO_DISPLAY) {
        _error = "no surfaceless EGL display (Mesa's EGL is needed: libegl-mesa0)";
        return false;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(d.Display, &major, &minor)) {
        _error = "eglInitialize failed";
        return false;
    }
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_ES3_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // A null config asks for a context without one, which EGL drivers with the no-config extension
    // accept. Drawing goes to the framebuffer object, so no surface has to match a config.
    if (!eglChooseConfig(d.Display, configAttributes, &config, 1, &count) || count == 0) config = nullptr;
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    d.Context = eglCreateContext(d.Display, config, EGL_NO_CONTEXT, contextAttributes);
    if (d.Context == EGL_NO_CONTEXT) {
        _error = "cannot create a GLES 3.0 context";
        return false;
    }
    if (!eglMakeCurrent(d.Display, EGL_NO_SURFACE, EGL_NO_SURFACE, d.Context)) {
        _error = "cannot make the context current without a surface";
        return false;
    }
    glGenRenderbuffers(1, &d.Colour);
    glBindRenderbuffer(GL_RENDERBUFFER, d.Colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glGenRenderbuffers(1, &d.Depth);
    glBindRenderbuffer(GL_RENDERBUFFER, d.Depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glGenFramebuffers(1, &d.Framebuffer);
    // Stays bound after Create, so drawing lands here until another framebuffer is bound.
    glBindFramebuffer(GL_FRAMEBUFFER, d.Framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, d.Colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, d.Depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        _error = "the offscreen framebuffer is incomplete";
        glDeleteFramebuffers(1, &d.Framebuffer);
        d.Framebuffer = 0;
        return false;
    }
    return true;
}

std::string OffscreenContext::RendererName() const {
    const auto* s = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // GL returns null when it cannot answer, and a std::string must not be built from null.
    return s ? s : "";
}

void OffscreenContext::Finish() const {
    glFinish();
}

} // namespace wh::render
