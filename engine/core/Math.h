// Math aliases over glm used across the engine and the game.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace wh {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

struct Color {
    float R = 1, G = 1, B = 1, A = 1;
    friend bool operator==(const Color&, const Color&) = default;
};

namespace math {
inline constexpr float Pi = 3.14159265358979f;
inline constexpr float Deg2Rad = Pi / 180.0f;
inline constexpr float Rad2Deg = 180.0f / Pi;

inline Quaternion Identity() {
    return Quaternion(1, 0, 0, 0);
}
// Rotation from Euler angles in degrees, applied z, then x, then y (roll, pitch, yaw).
Quaternion FromEuler(const Vector3& degrees);
Vector3 ToEuler(const Quaternion& q);
// Rotation whose forward (+z) looks along `forward` with `up` as close to up as possible.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = {0, 1, 0});
float MoveTowards(float current, float target, float maxDelta);

// The trigonometric functions the simulation uses, computed here with plain double arithmetic (no library
// call), so that every platform gets the same bits: glibc's sinf, cosf, atan2f and asinf differ from
// those of emscripten's musl in the last bit for about one float in a hundred, enough to move a run apart
// on the web. Accurate to within one unit in the last place of a float. Use these (and AngleAxis and Slerp
// below, not glm's, which call the library) in anything that decides what happens in a run.
float Sin(float radians);
float Cos(float radians);
float Atan2(float y, float x);
float Asin(float x); // NaN outside [-1, 1]
float Acos(float x); // NaN outside [-1, 1]
// glm::angleAxis and glm::slerp through the functions above.
Quaternion AngleAxis(float radians, const Vector3& axis);
Quaternion Slerp(const Quaternion& from, const Quaternion& to, float t);
inline float Clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
} // namespace math

} // namespace wh
