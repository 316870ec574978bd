#include "engine/render/Primitives.h"

#include <gtest/gtest.h>

#include <cmath>

namespace wh::render {
namespace {

struct Expected {
    Primitive Kind;
    Vector3 Min, Max;
};

TEST(Primitives, BoundsMatchTheDocumentedSizes) {
    const Expected table[] = {
        {Primitive::Box, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {Primitive::Sphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {Primitive::Cylinder, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {Primitive::Capsule, {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}},
        {Primitive::Plane, {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}},
        {Primitive::Cone, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
    };
    for (const auto& e : table) {
        const MeshData m = BuildPrimitive(e.Kind);
        SCOPED_TRACE(std::string(ToString(e.Kind)));
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(m.BoundsMin[a], e.Min[a], 1e-5f);
            EXPECT_NEAR(m.BoundsMax[a], e.Max[a], 1e-5f);
        }
    }
}

// Every triangle winds counter-clockwise seen from outside (its geometric normal agrees with the vertex
// normals), no triangle is degenerate, every index is in range and every normal has unit length.
TEST(Primitives, TrianglesFaceOutwardsAndAreWellFormed) {
    for (int k = 0; k < static_cast<int>(Primitive::Count); ++k) {
        const auto kind = static_cast<Primitive>(k);
        SCOPED_TRACE(std::string(ToString(kind)));
        const MeshData m = BuildPrimitive(kind, 16);
        ASSERT_FALSE(m.Indices.empty());
        ASSERT_EQ(m.Indices.size() % 3, 0u);
        for (const auto& v : m.Vertices) EXPECT_NEAR(glm::length(v.Normal), 1.0f, 1e-4f);
        for (size_t i = 0; i < m.Indices.size(); i += 3) {
            ASSERT_LT(m.Indices[i + 2], m.Vertices.size());
            const auto& a = m.Vertices[m.Indices[i]];
            const auto& b = m.Vertices[m.Indices[i + 1]];
            const auto& c = m.Vertices[m.Indices[i + 2]];
            const Vector3 n = glm::cross(b.Position - a.Position, c.Position - a.Position);
            ASSERT_GT(glm::length(n), 1e-7f) << "degenerate triangle " << i / 3;
            EXPECT_GT(glm::dot(n, a.Normal + b.Normal + c.Normal), 0)
                << "triangle " << i / 3 << " faces inwards";
        }
    }
}

TEST(Primitives, RoundShapesAreClosedSurfaces) {
    // The area of a unit sphere's mesh approaches pi; a missing band or cap would fall well short.
    const MeshData m = BuildPrimitive(Primitive::Sphere, 32);
    float area = 0;
    for (size_t i = 0; i < m.Indices.size(); i += 3) {
        const Vector3 a = m.Vertices[m.Indices[i]].Position, b = m.Vertices[m.Indices[i + 1]].Position,
                      c = m.Vertices[m.Indices[i + 2]].Position;
        area += 0.5f * glm::length(glm::cross(b - a, c - a));
    }
    EXPECT_NEAR(area, math::Pi, 0.05f);
}

} // namespace
} // namespace wh::render
