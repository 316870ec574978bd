/*
 * Builds a GL program from a vertex and a fragment body in two steps: each stage is compiled
 * behind the shared header, then both are linked. Every failure is logged with the driver's
 * message and comes back as 0.
 */
#include "engine/render/ShaderProgram.h"

#include "engine/core/Log.h"
#include "engine/render/Shaders.h"

namespace wh::render {
namespace {

GLuint Compile(GLenum kind, const char* body, const char* what) {
    const GLuint s = glCreateShader(kind);
    // GLSL wants the version directive first, so the header goes ahead of the body as a separate
    // string and no concatenation is needed.
    const char* sources[2] = {shaders::Header, body};
    glShaderSource(s, 2, sources, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::Error(Format("render: %s shader does not compile: %s", what, log));
        glDeleteShader(s);
        return 0;
    }
    return s;
}

} // namespace

GLuint LinkProgram(const char* vertex, const char* fragment, const char* what) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertex, what);
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, what);
    if (!vs || !fs) {
        // The one that compiled is not needed any more (deleting 0 is a no-op).
        glDeleteShader(vs);
        glDeleteShader(fs);
        return 0;
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Shaders attached to a program are only flagged for deletion here; GL frees them when the
    // program itself is deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        Log::Error(Format("render: %s program does not link: %s", what, log));
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

} // namespace wh::render
