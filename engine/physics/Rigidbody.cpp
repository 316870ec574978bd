#include "engine/physics/Rigidbody.h"

#include "engine/physics/PhysicsWorld.h"

namespace wh::physics {

void Rigidbody::OnEnabled() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->Add(*this);
}

void Rigidbody::OnDisabled() {
    if (_world) _world->Remove(*this);
}

void Rigidbody::OnDestroyed() {
    if (_world) _world->Remove(*this);
}

} // namespace wh::physics
