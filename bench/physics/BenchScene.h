// The physics benchmark's scenes, described apart from any engine so that ours and the reference build the
// very same colliders and move the very same movers: a road 20 wide, strewn with obstacles, props and
// pickups, and 200 kinematic movers walking along it. The dense scene keeps the road 800 long whatever the
// number of colliders; the long road grows with it, keeping the density of the dense scene of 5,000.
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
    float RoadLength = 800;
};

inline constexpr int MoverCount = 200;
inline constexpr int PickupCount = 50;
inline constexpr int WarmUpSteps = 20;
inline constexpr float StepSeconds = 0.02f;

inline constexpr float DenseRoadLength = 800;
inline constexpr int LongRoadDensityOf = 5000; // colliders of the dense scene whose density it keeps

// `total` colliders on a road `roadLength` long.
inline SceneDesc MakeScene(int total, float roadLength) {
    uint32_t seed = 7;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    SceneDesc scene;
    scene.RoadLength = roadLength;
    const int statics = total - MoverCount;
    for (int i = 0; i < statics; ++i) {
        BodyDesc s;
        s.Position = {next() * 20 - 10, next() * 2, next() * roadLength};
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
        m.Position = {next() * 20 - 10, 1, next() * roadLength};
        m.Shape.Kind = ShapeKind::Capsule;
        m.Shape.Radius = 0.4f;
        m.Shape.Trigger = i % 2 == 0;
        scene.Movers.push_back(m);
    }
    return scene;
}

// The dense scene: the road 800 long whatever the number of colliders.
inline SceneDesc MakeScene(int total) {
    return MakeScene(total, DenseRoadLength);
}

// The long road: as many standing colliders per metre as the dense scene of LongRoadDensityOf colliders.
inline SceneDesc MakeLongRoadScene(int total) {
    return MakeScene(total, DenseRoadLength * static_cast<float>(total - MoverCount) /
                                static_cast<float>(LongRoadDensityOf - MoverCount));
}

// Where mover `index` goes from `position` at step `step`: forward along the road, weaving, round again.
inline Vector3 Advance(const Vector3& position, size_t index, int64_t step, float roadLength) {
    const float a = 0.02f * static_cast<float>(step) + static_cast<float>(index);
    Vector3 p = position + Vector3(0.1f * std::cos(a), 0, 0.15f);
    if (p.z > roadLength) p.z -= roadLength;
    return p;
}

} // namespace wh::bench::physics
