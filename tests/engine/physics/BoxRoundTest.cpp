// The box against sphere and capsule separation is closed-form; here it is held against a brute-force
// reference that samples the segment densely and measures each sample's signed distance to the box.
#include "engine/physics/Shapes.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace wh::physics::detail {
namespace {

WorldShape Box(Vector3 centre, Vector3 size, Quaternion rotation = Quaternion(1, 0, 0, 0)) {
    ShapeParams p;
    p.Kind = ShapeKind::Box;
    p.Size = size;
    return MakeShape(p, glm::translate(Matrix4(1), centre) * glm::mat4_cast(rotation));
}

// A capsule from a to b (a sphere when they are equal).
WorldShape Round(Vector3 a, Vector3 b, float radius) {
    WorldShape s;
    s.Radius = radius;
    s.Center = (a + b) * 0.5f;
    const float length = glm::length(b - a);
    if (length == 0) {
        s.Kind = ShapeKind::Sphere;
        return s;
    }
    s.Kind = ShapeKind::Capsule;
    s.Axes[0] = (b - a) / length;
    s.HalfExtents = Vector3(length * 0.5f, 0, 0);
    return s;
}

float SignedDistance(const WorldShape& box, const Vector3& p) {
    const Vector3 d = p - box.Center;
    const Vector3 q(glm::dot(d, box.Axes[0]), glm::dot(d, box.Axes[1]), glm::dot(d, box.Axes[2]));
    const Vector3 out = glm::abs(q) - box.HalfExtents;
    const float inside = std::min(std::max(out.x, std::max(out.y, out.z)), 0.0f);
    return glm::length(glm::max(out, Vector3(0))) + inside;
}

// The least signed distance over the segment, minus the radius: sampled, then sampled again finely around
// the best sample.
float Reference(const WorldShape& box, Vector3 a, Vector3 b, float radius) {
    auto at = [&](double t) { return SignedDistance(box, a + (b - a) * static_cast<float>(t)); };
    const int n = 4000;
    int bestK = 0;
    float best = std::numeric_limits<float>::max();
    for (int k = 0; k <= n; ++k)
        if (const float v = at(static_cast<double>(k) / n); v < best) best = v, bestK = k;
    for (int k = -1000; k <= 1000; ++k) {
        const double t = (bestK + k / 1000.0) / n;
        if (t >= 0 && t <= 1) best = std::min(best, at(t));
    }
    return best - radius;
}

struct Row {
    const char* Case;
    WorldShape Box;
    Vector3 A, B;
    float Radius;
};

void ExpectMatchesReference(const Row& row) {
    const WorldShape round = Round(row.A, row.B, row.Radius);
    const float expected = Reference(row.Box, row.A, row.B, row.Radius);
    const Separation s = Separate(round, row.Box);
    EXPECT_NEAR(s.Distance, expected, 2e-4f) << row.Case;
    EXPECT_NEAR(glm::length(s.Normal), 1, 1e-4f) << row.Case;
    // Apart, moving the round shape along the normal by the distance makes it just touch.
    if (expected > 0) {
        EXPECT_NEAR(
            Reference(row.Box, row.A - s.Normal * s.Distance, row.B - s.Normal * s.Distance, row.Radius), 0,
            2e-3f)
            << row.Case;
    }
    // The other order gives the same distance and the opposite normal.
    const Separation swapped = Separate(row.Box, round);
    EXPECT_FLOAT_EQ(swapped.Distance, s.Distance) << row.Case;
    EXPECT_NEAR(glm::length(swapped.Normal + s.Normal), 0, 1e-5f) << row.Case;
}

TEST(BoxRound, ClosedFormMatchesTheSampledDistance) {
    const WorldShape unit = Box({0, 0, 0}, {2, 2, 2});
    const Quaternion tilted = glm::angleAxis(0.7f, glm::normalize(Vector3(1, 2, 0.5f)));
    const WorldShape turned = Box({1, -2, 0.5f}, {3, 1, 2}, tilted);
    const WorldShape thin = Box({0, 0, 0}, {4, 0.1f, 2}, glm::angleAxis(0.3f, Vector3(0, 0, 1)));
    const std::vector<Row> table = {
        {"sphere off a face", unit, {3, 0.2f, 0}, {3, 0.2f, 0}, 0.5f},
        {"sphere off a corner", unit, {2, 2, 2}, {2, 2, 2}, 0.1f},
        {"sphere touching a face", unit, {1.5f, 0, 0}, {1.5f, 0, 0}, 0.5f},
        {"sphere centre inside", unit, {0.2f, 0.7f, 0}, {0.2f, 0.7f, 0}, 0.3f},
        {"sphere off a rotated box", turned, {3, 1, 2}, {3, 1, 2}, 0.4f},
        {"capsule through the box", unit, {-3, 0.2f, 0}, {3, 0.2f, 0}, 0.3f},
        {"capsule pointing at a face", unit, {5, 0, 0}, {2, 0, 0}, 0.5f},
        {"capsule skew past an edge", unit, {2, -1, 3}, {2, 3, -1}, 0.2f},
        {"capsule touching an edge", unit, {1.5f, 1.5f, -3}, {1.5f, 1.5f, 3}, 0.70710678f},
        {"capsule with one end inside", unit, {0.5f, 0.5f, 0.5f}, {4, 4, 4}, 0.25f},
        {"capsule wholly inside", unit, {-0.5f, 0.1f, 0}, {0.6f, -0.2f, 0.3f}, 0.1f},
        {"capsule crossing a rotated box", turned, {-2, -2, 0}, {4, -2, 1}, 0.3f},
        {"capsule outside a rotated box", turned, {5, 3, -2}, {6, -4, 4}, 0.5f},
        {"capsule across a thin tilted box", thin, {-1, -1, 0.3f}, {1, 1, -0.2f}, 0.2f},
        {"capsule over a thin tilted box", thin, {-3, 1, -3}, {3, 1.5f, 3}, 0.2f},
    };
    for (const Row& row : table) ExpectMatchesReference(row);
}

TEST(BoxRound, RandomPlacementsMatchTheSampledDistance) {
    uint32_t seed = 2024;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    auto point = [&](float spread) { return Vector3(next() - 0.5f, next() - 0.5f, next() - 0.5f) * spread; };
    for (int i = 0; i < 200; ++i) {
        const Quaternion rotation =
            glm::angleAxis(next() * 6.2832f, glm::normalize(point(2) + Vector3(0, 0.01f, 0)));
        const WorldShape box =
            Box(point(2), Vector3(0.2f, 0.2f, 0.2f) + Vector3(next(), next(), next()) * 3.0f, rotation);
        const Vector3 a = point(6);
        const Vector3 b = i % 4 == 0 ? a : point(6);
        ExpectMatchesReference({"random", box, a, b, 0.05f + next() * 0.5f});
    }
}

// A capsule lying flat on a face touches along a line: the contact point is the middle of that line (or,
// sunk in, of the part of the segment that is deepest).
TEST(BoxRound, AFlatContactIsTakenInTheMiddleOfTheTouchingPart) {
    const WorldShape box = Box({0, 0, 0}, {2, 2, 2});
    const Separation outside = Separate(Round({-0.5f, 1.6f, 0}, {3, 1.6f, 0}, 0.5f), box);
    EXPECT_NEAR(outside.Distance, 0.1f, 1e-5f);
    EXPECT_NEAR(outside.Point.x, 0.25f, 1e-3f);
    EXPECT_NEAR(outside.Normal.y, 1, 1e-5f);
    const Separation sunk = Separate(Round({-3, 0.8f, 0}, {0.5f, 0.8f, 0}, 0.5f), box);
    EXPECT_NEAR(sunk.Distance, -0.7f, 1e-5f);
    EXPECT_NEAR(sunk.Point.x, -0.15f, 1e-3f); // the segment is deepest, 0.2 below the top, over x -0.8..0.5
    EXPECT_NEAR(sunk.Normal.y, 1, 1e-5f);
}

} // namespace
} // namespace wh::physics::detail
