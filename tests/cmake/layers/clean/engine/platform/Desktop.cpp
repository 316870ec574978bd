// Fixture: the platform backend alone opens the window.
#include "engine/scene/Scene.h"

#include <GLFW/glfw3.h>
#include <emscripten/html5.h>
