// Keeps an anchor point of this object's body at a fixed distance from an anchor of another body (or of
// the world). Chains of these hold a ragdoll together.
#pragma once

#include "engine/core/Math.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Handle.h"

namespace wh::physics {

class PhysicsWorld;

class DistanceJoint final : public scene::Behaviour {
public:
    scene::Ref<Rigidbody> ConnectedBody; // null: ConnectedAnchor is a fixed world point
    Vector3 Anchor{0, 0, 0};             // in this object's local space
    Vector3 ConnectedAnchor{0, 0, 0};    // in the connected body's local space (world space without one)
    float Distance = -1;                 // below 0: measured, and stored here, when the joint first acts
    bool EnableCollision = false;        // whether the two joined bodies collide with each other

    std::string_view TypeName() const override { return "DistanceJoint"; }

    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;

private:
    friend class PhysicsWorld;
    PhysicsWorld* _world = nullptr;
    int32_t _joint = -1;
};

} // namespace wh::physics
