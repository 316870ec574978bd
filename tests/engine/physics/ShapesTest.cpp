/*
 * Checks the geometry under the physics world without a world or engine: distance between two
 * shapes, the effect of a transform on a shape, and ray hits. The small builders turn a position
 * and a few sizes into a WorldShape through MakeShape, the same call the scale test makes
 * directly. The pair and ray tests run tables whose expected numbers can be worked out by hand,
 * and print the row's name on failure.
 */
#include "engine/physics/Shapes.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <vector>

namespace wh::physics::detail {
namespace {

// The parameters hold only the size; the position comes from the matrix alone.
WorldShape SphereAt(Vector3 c, float r) {
    ShapeParams p;
    p.Kind = ShapeKind::Sphere;
    p.Radius = r;
    return MakeShape(p, glm::translate(Matrix4(1), c));
}

// Direction is an axis index: 0 lies along x, 1 along y, 2 along z. Height is the full length with
// both caps, so height 3 reaches 1.5 either way from the centre.
WorldShape CapsuleAt(Vector3 c, float r, float height, int direction) {
    ShapeParams p;
    p.Kind = ShapeKind::Capsule;
    p.Radius = r;
    p.Height = height;
    p.Direction = direction;
    return MakeShape(p, glm::translate(Matrix4(1), c));
}

// The matrix turns first and moves second, so the box spins about its own centre and c stays its
// centre at any yaw.
WorldShape BoxAt(Vector3 c, Vector3 size, float yawDegrees = 0) {
    ShapeParams p;
    p.Kind = ShapeKind::Box;
    p.Size = size;
    return MakeShape(p,
                     glm::rotate(glm::translate(Matrix4(1), c), glm::radians(yawDegrees), Vector3(0, 1, 0)));
}

// A positive distance is a gap and a negative one the depth of overlap. Swapping the two shapes
// keeps the distance and flips the normal, as the sphere and box rows show in both orders.
TEST(Shapes, SeparationOfEveryPair) {
    struct Row {
        const char* Case;
        WorldShape A, B;
        float Distance;
        Vector3 Normal; // from B towards A
    };
    // Some rows worked out: a sphere centred at x 0.9 lies 0.1 inside the face at x 1 and needs
    // its radius 0.5 more to get out, giving -0.6. The standing capsule reaches down to 2 - 1.5 =
    // 0.5 while the box top is at 1, giving -0.5. The box turned by 45 degrees points an edge at
    // the other, half a diagonal or about 0.707 from its centre, giving 3 - 1 - 0.707 = 1.293.
    const std::vector<Row> table = {
        {"sphere sphere apart", SphereAt({3, 0, 0}, 1), SphereAt({0, 0, 0}, 1), 1, {1, 0, 0}},
        {"sphere sphere deep", SphereAt({0, 1, 0}, 1), SphereAt({0, 0, 0}, 1), -1, {0, 1, 0}},
        {"sphere capsule side", SphereAt({2, 0.5f, 0}, 0.5f), CapsuleAt({0, 0, 0}, 0.5f, 3, 1), 1, {1, 0, 0}},
        {"sphere capsule cap", SphereAt({0, 3, 0}, 0.5f), CapsuleAt({0, 0, 0}, 0.5f, 3, 1), 1, {0, 1, 0}},
        {"capsule capsule crossed",
         CapsuleAt({0, 0, 1.5f}, 0.5f, 4, 0),
         CapsuleAt({0, 0, 0}, 0.5f, 4, 1),
         0.5f,
         {0, 0, 1}},
        {"sphere box face", SphereAt({0, 1.4f, 0}, 0.5f), BoxAt({0, 0, 0}, {2, 2, 2}), -0.1f, {0, 1, 0}},
        {"box sphere (order swapped)",
         BoxAt({0, 0, 0}, {2, 2, 2}),
         SphereAt({0, 1.4f, 0}, 0.5f),
         -0.1f,
         {0, -1, 0}},
        {"sphere centre inside box",
         SphereAt({0.9f, 0, 0}, 0.5f),
         BoxAt({0, 0, 0}, {2, 2, 2}),
         -0.6f,
         {1, 0, 0}},
        {"capsule lying on box",
         CapsuleAt({0, 1.4f, 0}, 0.5f, 3, 0),
         BoxAt({0, 0, 0}, {4, 2, 4}),
         -0.1f,
         {0, 1, 0}},
        {"capsule standing in box",
         CapsuleAt({0, 2, 0}, 0.5f, 3, 1),
         BoxAt({0, 0, 0}, {4, 2, 4}),
         -0.5f,
         {0, 1, 0}},
        {"box box stacked", BoxAt({0, 1.9f, 0}, {1, 1, 1}), BoxAt({0, 0, 0}, {4, 3, 4}), -0.1f, {0, 1, 0}},
        {"box box apart, rotated",
         BoxAt({3, 0, 0}, {1, 1, 1}, 45),
         BoxAt({0, 0, 0}, {2, 2, 2}),
         3 - 1 - std::sqrt(0.5f),
         {1, 0, 0}},
    };
    for (const Row& row : table) {
        const Separation s = Separate(row.A, row.B);
        EXPECT_NEAR(s.Distance, row.Distance, 1e-3f) << row.Case;
        // For unit vectors a dot product of 1 means the same direction, so a flipped normal gives
        // -1 and fails.
        EXPECT_NEAR(glm::dot(s.Normal, row.Normal), 1, 1e-3f) << row.Case;
    }
}

TEST(Shapes, ScaleAndRotationShapeTheWorldShape) {
    ShapeParams capsule;
    capsule.Kind = ShapeKind::Capsule;
    capsule.Radius = 0.5f;
    capsule.Height = 2;
    capsule.Direction = 2;
    // The capsule lies along z, so x and y scale its radius: 0.5 times 3 is 1.5. Its length
    // follows z: 2 times 2 is 4.
    const Matrix4 m = glm::scale(Matrix4(1), Vector3(3, 1, 2)); // radius follows x (the larger across)
    const WorldShape s = MakeShape(capsule, m);
    EXPECT_NEAR(s.Radius, 1.5f, 1e-5f);
    EXPECT_NEAR(s.HalfExtents.x, 0.5f, 1e-5f); // 4 long, minus two radii, halved
    // The axis may point either way along z, as a capsule looks the same from both ends.
    EXPECT_NEAR(std::fabs(s.Axes[0].z), 1, 1e-5f);
    const Aabb b = BoundsOf(s);
    // Half the inner segment plus one radius: 0.5 + 1.5 = 2.
    EXPECT_NEAR(b.Max.z, 2, 1e-5f);
    EXPECT_NEAR(b.Max.x, 1.5f, 1e-5f);
}

TEST(Shapes, RayAgainstEachShape) {
    struct Row {
        const char* Case;
        WorldShape Shape;
        Vector3 Origin, Direction;
        bool Hits;
        float T;
        Vector3 Normal;
        float MinDot = 0.999f; // an edge hit may take either face's normal
    };
    // T is the distance along a unit direction. The ray down at the capsule starts at y 10 and
    // meets the top at y 2, so T is 8. The box turned by 45 degrees shows its edge at 5 - 1.414;
    // both faces there lean 45 degrees from the ray, and their dot of about 0.707 passes the
    // looser 0.7. A ray that starts inside a box reports no hit.
    const std::vector<Row> table = {
        {"sphere", SphereAt({0, 0, 5}, 1), {0, 0, 0}, {0, 0, 1}, true, 4, {0, 0, -1}},
        {"sphere missed", SphereAt({0, 2, 5}, 1), {0, 0, 0}, {0, 0, 1}, false, 0, {}},
        {"sphere behind", SphereAt({0, 0, -5}, 1), {0, 0, 0}, {0, 0, 1}, false, 0, {}},
        {"capsule body", CapsuleAt({0, 0, 5}, 1, 4, 1), {0, 1, 0}, {0, 0, 1}, true, 4, {0, 0, -1}},
        {"capsule cap", CapsuleAt({0, 0, 0}, 1, 4, 1), {0, 10, 0}, {0, -1, 0}, true, 8, {0, 1, 0}},
        {"box face", BoxAt({0, 0, 5}, {2, 2, 2}), {0, 0, 0}, {0, 0, 1}, true, 4, {0, 0, -1}},
        {"box from below", BoxAt({0, 5, 0}, {2, 2, 2}), {0.5f, 0, 0.5f}, {0, 1, 0}, true, 4, {0, -1, 0}},
        {"box rotated",
         BoxAt({0, 0, 5}, {2, 2, 2}, 45),
         {0, 0, 0},
         {0, 0, 1},
         true,
         5 - std::sqrt(2.0f),
         {0, 0, -1},
         0.7f},
        {"inside box", BoxAt({0, 0, 0}, {2, 2, 2}), {0, 0, 0}, {0, 0, 1}, false, 0, {}},
    };
    for (const Row& row : table) {
        float t = 0;
        Vector3 n(0);
        const bool hit = RayCast(row.Shape, row.Origin, row.Direction, 100, t, n);
        ASSERT_EQ(hit, row.Hits) << row.Case;
        // In the rows that miss, T and Normal are only fillers and must not be compared.
        if (!hit) continue;
        EXPECT_NEAR(t, row.T, 1e-4f) << row.Case;
        EXPECT_GE(glm::dot(n, row.Normal), row.MinDot) << row.Case;
    }
}

} // namespace
} // namespace wh::physics::detail
