// World-space collision shapes and the geometric queries between them (internal to the physics module).
//
// Spheres and capsules are both "a segment swept by a radius" (a sphere's segment has length zero), so one
// segment-segment routine serves every round pair. Boxes are oriented boxes: a centre, three unit axes and
// half extents. Box pairs use the separating-axis test; a box against a swept segment finds, in closed
// form, the point of the segment with the least signed distance to the box (convex along the segment).
#pragma once

#include "engine/core/Math.h"

#include <cstdint>

namespace wh::physics::detail {

enum class ShapeKind : uint8_t { Box, Sphere, Capsule };

struct Aabb {
    Vector3 Min{0, 0, 0};
    Vector3 Max{0, 0, 0};
    bool Overlaps(const Aabb& o) const {
        return Min.x <= o.Max.x && o.Min.x <= Max.x && Min.y <= o.Max.y && o.Min.y <= Max.y &&
               Min.z <= o.Max.z && o.Min.z <= Max.z;
    }
    friend bool operator==(const Aabb&, const Aabb&) = default;
};

struct WorldShape {
    ShapeKind Kind = ShapeKind::Sphere;
    Vector3 Center{0, 0, 0};
    // Box: the three unit axes. Capsule: Axes[0] is the unit direction of its segment.
    Vector3 Axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // Box: half sizes along Axes. Capsule: x is half the segment length.
    Vector3 HalfExtents{0, 0, 0};
    float Radius = 0;

    void Translate(const Vector3& d) { Center += d; }
};

// What a collider says about its shape, in its object's local space; compared step to step to notice edits.
struct ShapeParams {
    ShapeKind Kind = ShapeKind::Sphere;
    bool IsTrigger = false;
    int32_t Direction = 1; // capsule axis: 0 x, 1 y, 2 z
    Vector3 Center{0, 0, 0};
    Vector3 Size{1, 1, 1};
    float Radius = 0.5f;
    float Height = 2;
    friend bool operator==(const ShapeParams&, const ShapeParams&) = default;
};

// The world shape of the parameters under an object's local-to-world matrix. Boxes scale per axis;
// spheres by the largest axis scale; capsules by the scale along their axis (height) and the largest of
// the other two (radius).
WorldShape MakeShape(const ShapeParams& params, const Matrix4& localToWorld);

// The separation of two shapes: Distance < 0 means penetration by -Distance. Normal is a unit vector that
// points from B towards A (moving A along it separates the pair); Point lies between the two surfaces.
struct Separation {
    float Distance = 0;
    Vector3 Normal{0, 1, 0};
    Vector3 Point{0, 0, 0};
};

Aabb BoundsOf(const WorldShape& s);
Separation Separate(const WorldShape& a, const WorldShape& b);
// The point of the shape nearest to p (p itself when inside).
Vector3 ClosestPoint(const WorldShape& s, const Vector3& p);
// A ray (unit direction) against the surface; misses when the origin lies inside. Fills t and the normal.
bool RayCast(const WorldShape& s, const Vector3& origin, const Vector3& direction, float maxDistance,
             float& t, Vector3& normal);

} // namespace wh::physics::detail
