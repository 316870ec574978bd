// GLFW key codes to the input module's keys (desktop and web both use GLFW for keys and the mouse).
#pragma once

#include "engine/input/Key.h"

#include <optional>

namespace wh::platform {

std::optional<input::Key> FromGlfwKey(int glfwKey);

} // namespace wh::platform
