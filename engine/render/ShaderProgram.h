// Building the renderer's GL programs from GLSL ES 3.00 bodies (the version header is added).
#pragma once

#include "engine/render/Gl.h"

namespace wh::render {

// Compiles both stages and links them; 0 (with the log saying why) when either stage or the link fails.
// Leaves no shader object behind either way.
GLuint LinkProgram(const char* vertexBody, const char* fragmentBody, const char* what);

} // namespace wh::render
