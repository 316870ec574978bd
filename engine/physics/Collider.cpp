#include "engine/physics/Collider.h"
#include "engine/core/Engine.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/SceneObject.h"

namespace wh::physics {

detail::ShapeParams Collider::Params() const {
    detail::ShapeParams p;
    p.Kind = _kind;
    p.IsTrigger = IsTrigger;
    p.Center = Center;
    switch (_kind) {
    case detail::ShapeKind::Box:
        p.Size = static_cast<const BoxCollider*>(this)->Size;
        break;
    case detail::ShapeKind::Sphere:
        p.Radius = static_cast<const SphereCollider*>(this)->Radius;
        break;
    case detail::ShapeKind::Capsule: {
        const auto* c = static_cast<const CapsuleCollider*>(this);
        p.Radius = c->Radius;
        p.Height = c->Height;
        p.Direction = static_cast<int32_t>(c->Direction);
        break;
    }
    }
    return p;
}

detail::WorldShape Collider::WorldShape() const {
    return detail::MakeShape(Params(), GetTransform().LocalToWorld());
}

Vector3 Collider::ClosestPoint(const Vector3& worldPoint) const {
    return detail::ClosestPoint(WorldShape(), worldPoint);
}

Rigidbody* Collider::AttachedRigidbody() const {
    for (const scene::SceneObject* o = &Object(); o; o = o->Parent())
        if (Rigidbody* rb = o->GetComponent<Rigidbody>(); rb && rb->Enabled()) return rb;
    return nullptr;
}

void Collider::OnEnabled() {
    if (PhysicsWorld* w = Engine::FindCurrentService<PhysicsWorld>()) w->Add(*this);
}

void Collider::OnDisabled() {
    if (_world) _world->Remove(*this);
}

void Collider::OnDestroyed() {
    if (_world) _world->Remove(*this);
}

} // namespace wh::physics
