/*
 * Turns a collider's settings and its object's transform into the shape data the physics code
 * works on, and keeps the world informed. Setters store their value first, then mark the collider
 * as changed in its world. Enabling adds it to the current world; disabling or destroying removes
 * it.
 */
#include "engine/physics/Collider.h"
#include "engine/core/Engine.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/SceneObject.h"

namespace wh::physics {

// The casts rely on _kind matching the object's real class. Fields a kind doesn't use keep their
// defaults: a sphere sets Radius, but not Size or Height.
detail::ShapeParams Collider::Params() const {
    detail::ShapeParams p;
    p.Kind = _kind;
    p.IsTrigger = _isTrigger;
    p.Center = _center;
    switch (_kind) {
    case detail::ShapeKind::Box:
        p.Size = static_cast<const BoxCollider*>(this)->Size();
        break;
    case detail::ShapeKind::Sphere:
        p.Radius = static_cast<const SphereCollider*>(this)->Radius();
        break;
    case detail::ShapeKind::Capsule: {
        const auto* c = static_cast<const CapsuleCollider*>(this);
        p.Radius = c->Radius();
        p.Height = c->Height();
        p.Direction = static_cast<int32_t>(c->Direction());
        break;
    }
    }
    return p;
}

void Collider::ShapeChanged() {
    if (_world) _world->MarkShapeChanged(*this);
}

void Collider::SetCenter(const Vector3& center) {
    _center = center;
    ShapeChanged();
}

void Collider::SetIsTrigger(bool isTrigger) {
    _isTrigger = isTrigger;
    ShapeChanged();
}

void BoxCollider::SetSize(const Vector3& size) {
    _size = size;
    ShapeChanged();
}

void SphereCollider::SetRadius(float radius) {
    _radius = radius;
    ShapeChanged();
}

void CapsuleCollider::SetRadius(float radius) {
    _radius = radius;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    _height = height;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(CapsuleDirection direction) {
    _direction = direction;
    ShapeChanged();
}

// Built afresh from the current fields and transform, so it doesn't wait for the world to handle a
// marked change.
detail::WorldShape Collider::WorldShape() const {
    return detail::MakeShape(Params(), GetTransform().LocalToWorld());
}

Vector3 Collider::ClosestPoint(const Vector3& worldPoint) const {
    return detail::ClosestPoint(WorldShape(), worldPoint);
}

Rigidbody* Collider::AttachedRigidbody() const {
    // Starts at the collider's own object; a disabled body is passed over for an enabled one
    // further up.
    for (const scene::SceneObject* o = &Object(); o; o = o->Parent())
        if (Rigidbody* rb = o->GetComponent<Rigidbody>(); rb && rb->Enabled()) return rb;
    return nullptr;
}

void Collider::OnEnabled() {
    if (PhysicsWorld* w = Engine::FindCurrentService<PhysicsWorld>()) w->Add(*this);
}

void Collider::OnDisabled() {
    // Goes through _world, not the current service, which may by now be a different world or none.
    if (_world) _world->Remove(*this);
}

void Collider::OnDestroyed() {
    if (_world) _world->Remove(*this);
}

} // namespace wh::physics
