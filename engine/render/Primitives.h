// The built-in meshes. Every primitive is centred on its object's origin: box, sphere, cylinder and cone
// fit the unit cube (the cone's base at y = -0.5, its tip at +0.5), the capsule is 1 wide and 2 tall
// (like a capsule collider of radius 0.5 and height 2), the plane is 1 x 1 in XZ and faces +y.
#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace wh::render {

enum class Primitive : uint8_t { Box, Sphere, Cylinder, Capsule, Plane, Cone, Count };

std::string_view ToString(Primitive p);

struct MeshVertex {
    Vector3 Position;
    Vector3 Normal;
};

struct MeshData {
    std::vector<MeshVertex> Vertices;
    std::vector<uint16_t> Indices; // triangles, counter-clockwise seen from outside
    Vector3 BoundsMin{0, 0, 0};
    Vector3 BoundsMax{0, 0, 0};
};

// Generates the mesh of a primitive; `segments` is the number of steps around the round ones.
MeshData BuildPrimitive(Primitive p, int segments = 24);

} // namespace wh::render
