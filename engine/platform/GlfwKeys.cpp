/*
 * Translates GLFW key codes by offset for the runs of letters, digits and function keys, and
 * through a switch for the rest. A code with no counterpart gives nullopt, which the key callbacks
 * take as nothing to push.
 */
#include "engine/platform/GlfwKeys.h"

#include <GLFW/glfw3.h>

namespace wh::platform {

std::optional<input::Key> FromGlfwKey(int k) {
    using input::Key;
    // The offset works only while Key lists A to Z consecutively in GLFW's order: GLFW_KEY_C lies
    // 2 past GLFW_KEY_A and gives Key::A + 2. Digits and F1 to F12 need the same.
    if (k >= GLFW_KEY_A && k <= GLFW_KEY_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (k - GLFW_KEY_A));
    if (k >= GLFW_KEY_0 && k <= GLFW_KEY_9)
        return static_cast<Key>(static_cast<int>(Key::Digit0) + (k - GLFW_KEY_0));
    if (k >= GLFW_KEY_F1 && k <= GLFW_KEY_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (k - GLFW_KEY_F1));
    switch (k) {
    case GLFW_KEY_LEFT:
        return Key::Left;
    case GLFW_KEY_RIGHT:
        return Key::Right;
    case GLFW_KEY_UP:
        return Key::Up;
    case GLFW_KEY_DOWN:
        return Key::Down;
    case GLFW_KEY_SPACE:
        return Key::Space;
    // Both Enter keys share one Key, so releasing either reports Enter as up.
    case GLFW_KEY_ENTER:
    case GLFW_KEY_KP_ENTER:
        return Key::Enter;
    case GLFW_KEY_ESCAPE:
        return Key::Escape;
    case GLFW_KEY_TAB:
        return Key::Tab;
    case GLFW_KEY_BACKSPACE:
        return Key::Backspace;
    case GLFW_KEY_LEFT_SHIFT:
        return Key::LeftShift;
    case GLFW_KEY_RIGHT_SHIFT:
        return Key::RightShift;
    case GLFW_KEY_LEFT_CONTROL:
        return Key::LeftControl;
    case GLFW_KEY_RIGHT_CONTROL:
        return Key::RightControl;
    case GLFW_KEY_LEFT_ALT:
        return Key::LeftAlt;
    case GLFW_KEY_RIGHT_ALT:
        return Key::RightAlt;
    default:
        return std::nullopt;
    }
}

} // namespace wh::platform
