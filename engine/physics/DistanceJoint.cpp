/*
 * Puts the joint into the current physics world when it is enabled, if there is one, and takes it
 * out when it is disabled or destroyed.
 */
#include "engine/physics/DistanceJoint.h"
#include "engine/core/Engine.h"

#include "engine/physics/PhysicsWorld.h"

namespace wh::physics {

void DistanceJoint::OnEnabled() {
    if (PhysicsWorld* w = Engine::FindCurrentService<PhysicsWorld>()) w->Add(*this);
}

void DistanceJoint::OnDisabled() {
    if (_world) _world->Remove(*this);
}

void DistanceJoint::OnDestroyed() {
    if (_world) _world->Remove(*this);
}

} // namespace wh::physics
