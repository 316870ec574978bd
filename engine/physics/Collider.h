// Colliders: box, sphere and capsule shapes on scene objects. A collider follows its object's world
// transform, scale included; it takes part in the physics world while it is active and enabled.
#pragma once

#include "engine/core/Math.h"
#include "engine/physics/Shapes.h"
#include "engine/scene/Behaviour.h"

#include <cstdint>

namespace wh::physics {

class PhysicsWorld;
class Rigidbody;

enum class CapsuleDirection : int32_t { X = 0, Y = 1, Z = 2 };

class Collider : public scene::Behaviour {
public:
    explicit Collider(detail::ShapeKind kind) : _kind(kind) {}

    Vector3 Center{0, 0, 0}; // in the object's local space
    bool IsTrigger = false;

    // The point of this collider nearest to a world point (the point itself when inside).
    Vector3 ClosestPoint(const Vector3& worldPoint) const;
    // The world-space shape as it is now, from the object's current transform.
    detail::WorldShape WorldShape() const;
    // The body that carries this collider: on its object or the nearest ancestor; null for a static one.
    Rigidbody* AttachedRigidbody() const;
    // True while the collider is part of a physics world.
    bool InWorld() const { return _proxy >= 0; }
    // Registration order in the physics world (0 before the first registration); orders contact events.
    uint32_t Serial() const { return _serial; }

    detail::ShapeKind Kind() const { return _kind; }
    // The shape's parameters as they are now (fields are plain members that game code may change any time).
    detail::ShapeParams Params() const;

    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;

private:
    friend class PhysicsWorld;
    detail::ShapeKind _kind;
    PhysicsWorld* _world = nullptr;
    int32_t _proxy = -1;
    uint32_t _serial = 0; // creation order in the world; orders contact events
};

class BoxCollider final : public Collider {
public:
    BoxCollider() : Collider(detail::ShapeKind::Box) {}
    Vector3 Size{1, 1, 1};
    std::string_view TypeName() const override { return "BoxCollider"; }
};

class SphereCollider final : public Collider {
public:
    SphereCollider() : Collider(detail::ShapeKind::Sphere) {}
    float Radius = 0.5f;
    std::string_view TypeName() const override { return "SphereCollider"; }
};

class CapsuleCollider final : public Collider {
public:
    CapsuleCollider() : Collider(detail::ShapeKind::Capsule) {}
    float Radius = 0.5f;
    float Height = 2; // end to end, caps included
    CapsuleDirection Direction = CapsuleDirection::Y;
    std::string_view TypeName() const override { return "CapsuleCollider"; }
};

} // namespace wh::physics
