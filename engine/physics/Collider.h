// Colliders: box, sphere and capsule shapes on scene objects. A collider follows its object's world
// transform, scale included; it takes part in the physics world while it is active and enabled.
#pragma once

#include "engine/core/Math.h"
#include "engine/physics/Shapes.h"
#include "engine/scene/Behaviour.h"

#include <cstdint>

namespace wh::serial {
class Registry;
}

namespace wh::physics {

class PhysicsWorld;
class Rigidbody;
void RegisterTypes(serial::Registry& registry);

enum class CapsuleDirection : int32_t { X = 0, Y = 1, Z = 2 };

class Collider : public scene::Behaviour {
public:
    explicit Collider(detail::ShapeKind kind) : _kind(kind) {}

    // In the object's local space. The setters tell the world, which refreshes only what was changed.
    const Vector3& Center() const { return _center; }
    void SetCenter(const Vector3& center);
    bool IsTrigger() const { return _isTrigger; }
    void SetIsTrigger(bool isTrigger);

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
    // The shape's parameters as they are now.
    detail::ShapeParams Params() const;

    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;

protected:
    // Called by every setter of a shape parameter.
    void ShapeChanged();

private:
    friend class PhysicsWorld;
    friend void RegisterTypes(serial::Registry& registry); // binds the fields for files and copies
    detail::ShapeKind _kind;
    Vector3 _center{0, 0, 0};
    bool _isTrigger = false;
    PhysicsWorld* _world = nullptr;
    int32_t _proxy = -1;
    uint32_t _serial = 0; // creation order in the world; orders contact events
};

class BoxCollider final : public Collider {
public:
    BoxCollider() : Collider(detail::ShapeKind::Box) {}
    const Vector3& Size() const { return _size; }
    void SetSize(const Vector3& size);
    std::string_view TypeName() const override { return "BoxCollider"; }

private:
    friend void RegisterTypes(serial::Registry& registry);
    Vector3 _size{1, 1, 1};
};

class SphereCollider final : public Collider {
public:
    SphereCollider() : Collider(detail::ShapeKind::Sphere) {}
    float Radius() const { return _radius; }
    void SetRadius(float radius);
    std::string_view TypeName() const override { return "SphereCollider"; }

private:
    friend void RegisterTypes(serial::Registry& registry);
    float _radius = 0.5f;
};

class CapsuleCollider final : public Collider {
public:
    CapsuleCollider() : Collider(detail::ShapeKind::Capsule) {}
    float Radius() const { return _radius; }
    void SetRadius(float radius);
    float Height() const { return _height; } // end to end, caps included
    void SetHeight(float height);
    CapsuleDirection Direction() const { return _direction; }
    void SetDirection(CapsuleDirection direction);
    std::string_view TypeName() const override { return "CapsuleCollider"; }

private:
    friend void RegisterTypes(serial::Registry& registry);
    float _radius = 0.5f;
    float _height = 2;
    CapsuleDirection _direction = CapsuleDirection::Y;
};

} // namespace wh::physics
