// The one GL header of the renderer: OpenGL ES 3.0 on desktop (libGLESv2) and WebGL 2 under emscripten.
#pragma once

#include <GLES3/gl3.h>
