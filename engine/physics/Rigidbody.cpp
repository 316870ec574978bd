/*
 * Registers the body with the current engine's world while enabled; Remove clears _world, so
 * destroying it after disabling does nothing more.
 */
#include "engine/physics/Rigidbody.h"
#include "engine/core/Engine.h"

#include "engine/physics/PhysicsWorld.h"

namespace wh::physics {

void Rigidbody::OnEnabled() {
    if (PhysicsWorld* w = Engine::FindCurrentService<PhysicsWorld>()) w->Add(*this);
}

void Rigidbody::OnDisabled() {
    if (_world) _world->Remove(*this);
}

void Rigidbody::OnDestroyed() {
    if (_world) _world->Remove(*this);
}

} // namespace wh::physics
