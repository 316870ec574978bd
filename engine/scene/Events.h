// What the engine tells a behaviour about contacts and pointer presses.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Handle.h"

namespace wh::scene {

// A trigger contact: the other collider and its object.
struct TriggerContact {
    Ref<Behaviour> OtherCollider;
    ObjectRef Other;
};

// A collision contact: the other collider, its object and the contact geometry.
struct CollisionContact {
    Ref<Behaviour> OtherCollider;
    ObjectRef Other;
    Vector3 Point{0, 0, 0};
    Vector3 Normal{0, 0, 0};
    Vector3 RelativeVelocity{0, 0, 0};
};

struct PointerEvent {
    Vector2 ScreenPosition{0, 0};   // pixels, y up
    Vector3 WorldPosition{0, 0, 0}; // where the ray met the object; zero for UI
    int PointerId = 0;
};

} // namespace wh::scene
