/*
 * Converts between Euler angles and quaternions, builds a rotation from a viewing direction, and
 * steps a float toward a target. FromEuler and ToEuler share one multiplication order, so changing
 * it in one breaks the other. LookRotation builds its axes from cross products.
 */
#include "engine/core/Math.h"

#include <cmath>

namespace wh::math {

Quaternion FromEuler(const Vector3& degrees) {
    const Quaternion qx = AngleAxis(degrees.x * Deg2Rad, Vector3(1, 0, 0));
    const Quaternion qy = AngleAxis(degrees.y * Deg2Rad, Vector3(0, 1, 0));
    const Quaternion qz = AngleAxis(degrees.z * Deg2Rad, Vector3(0, 0, 1));
    return qy * qx * qz;
}

Vector3 ToEuler(const Quaternion& q) {
    // Inverse of FromEuler's y * x * z order.
    const Matrix4 m = glm::mat4_cast(q);
    const float sx = -m[2][1];
    // Rounding can push sx just past 1, where Asin returns NaN.
    const float x = Asin(sx < -1 ? -1 : (sx > 1 ? 1 : sx));
    float y, z;
    if (std::fabs(sx) < 0.9999f) {
        y = Atan2(m[2][0], m[2][2]);
        z = Atan2(m[0][1], m[1][1]);
    } else {
        // Beyond about 89.2 degrees of pitch, y and z turn about nearly the same axis, so y takes
        // the whole turn.
        y = Atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return Vector3(x, y, z) * Rad2Deg;
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
    const float len = glm::length(forward);
    if (len < 1e-6f) return Identity();
    const Vector3 f = forward / len;
    Vector3 r = glm::cross(up, f);
    // An up parallel to forward gives no right axis; z stands in, then x if forward lies along z
    // too.
    if (glm::length(r) < 1e-6f) r = glm::cross(Vector3(0, 0, 1), f);
    if (glm::length(r) < 1e-6f) r = Vector3(1, 0, 0);
    r = glm::normalize(r);
    const Vector3 u = glm::cross(f, r);
    glm::mat3 basis(r, u, f);
    return glm::normalize(glm::quat_cast(basis));
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

} // namespace wh::math
