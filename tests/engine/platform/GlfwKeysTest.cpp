/*
 * Checks the translation from GLFW key codes to the engine's own keys, using samples from each
 * group and two codes that have no counterpart.
 */
#include "engine/platform/GlfwKeys.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

namespace wh::platform {
namespace {

TEST(GlfwKeys, SteeringAndLetterKeysMapAndOthersDoNot) {
    using input::Key;
    // Digits are sampled at both ends, 0 and 9. The keypad's Enter gives the plain Enter key, and
    // an unmapped code gives an empty optional instead of a default key.
    const std::pair<int, std::optional<Key>> table[] = {
        {GLFW_KEY_LEFT, Key::Left},
        {GLFW_KEY_RIGHT, Key::Right},
        {GLFW_KEY_A, Key::A},
        {GLFW_KEY_D, Key::D},
        {GLFW_KEY_Z, Key::Z},
        {GLFW_KEY_0, Key::Digit0},
        {GLFW_KEY_9, Key::Digit9},
        {GLFW_KEY_F12, Key::F12},
        {GLFW_KEY_SPACE, Key::Space},
        {GLFW_KEY_KP_ENTER, Key::Enter},
        {GLFW_KEY_ESCAPE, Key::Escape},
        {GLFW_KEY_PRINT_SCREEN, std::nullopt},
        {GLFW_KEY_UNKNOWN, std::nullopt},
    };
    for (const auto& [glfw, key] : table) EXPECT_EQ(FromGlfwKey(glfw), key) << glfw;
}

} // namespace
} // namespace wh::platform
