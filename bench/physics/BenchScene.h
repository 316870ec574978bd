// The physics benchmark's scene, described apart from any engine so that ours and the reference build the
// very same colliders and move the very same movers: a road 20 wide and 800 long, strewn with obstacles,
// props and pickups, and 200 kinematic movers walking along it.
#pragma once

#include "engine/core/Math.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace wh::bench::physics {

enum class ShapeKind { Box, Sphere, Capsule };

// Sizes as the colliders take them: a box's full size; a capsule's height end to end, caps included,
// along y.
struct ColliderDesc {
    ShapeKind Kind = ShapeKind::Box;
    Vector3 Size{1, 1, 1};
    float Radius = 0.5f;
    float Height = 2;
    bool Trigger = false;
};

struct BodyDesc {
    Vector3 Position{0, 0, 0};
    ColliderDesc Shape;
};

struct SceneDesc {
    std::vector<BodyDesc> Statics;
    std::vector<BodyDesc> Movers; // kinematic
};

inline constexpr int MoverCount = 200;
inline constexpr int PickupCount = 50;
inline constexpr int WarmUpSteps = 20;
inline constexpr float StepSeconds = 0.02f;

inline SceneDesc MakeScene(int total) {
    uint32_t seed = 7;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    SceneDesc scene;
    const int statics = total - MoverCount;
    for (int i = 0; i < statics; ++i) {
        BodyDesc s;
        s.Position = {next() * 20 - 10, next() * 2, next() * 800};
        if (i < PickupCount) {
            s.Shape.Trigger = true;
        } else if (i % 3 == 0) {
            s.Shape.Size = {0.5f + next(), 0.5f + next(), 0.5f + next()};
        } else if (i % 3 == 1) {
            s.Shape.Kind = ShapeKind::Sphere;
            s.Shape.Radius = 0.3f + next() * 0.5f;
        } else {
            s.Shape.Kind = ShapeKind::Capsule;
            s.Shape.Radius = 0.3f;
        }
        scene.Statics.push_back(s);
    }
    for (int i = 0; i < MoverCount; ++i) {
        BodyDesc m;
        m.Position = {next() * 20 - 10, 1, next() * 800};
        m.Shape.Kind = ShapeKind::Capsule;
        m.Shape.Radius = 0.4f;
        m.Shape.Trigger = i % 2 == 0;
        scene.Movers.push_back(m);
    }
    return scene;
}

// Where mover `index` goes from `position` at step `step`: forward along the road, weaving, round again.
inline Vector3 Advance(const Vector3& position, size_t index, int64_t step) {
    const float a = 0.02f * static_cast<float>(step) + static_cast<float>(index);
    Vector3 p = position + Vector3(0.1f * std::cos(a), 0, 0.15f);
    if (p.z > 800) p.z -= 800;
    return p;
}

} // namespace wh::bench::physics
