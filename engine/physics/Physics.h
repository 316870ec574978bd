// The physics module's public face: colliders, bodies, joints, settings and the world.
//
//     physics::PhysicsWorld& world = physics::Install(engine); // after scene::Runtime::Install
//     world.ApplySettings(settingsAsset);
//     if (auto hit = world.Raycast(physics::ScreenPointToRay(viewProjection, pointer, screen))) ...
#pragma once

#include "engine/physics/Collider.h"
#include "engine/physics/DistanceJoint.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/ScreenRaycaster.h"

namespace wh::serial {
class Registry;
}

namespace wh::physics {

// Registers BoxCollider, SphereCollider, CapsuleCollider, Rigidbody, DistanceJoint, PhysicsSettings, the
// LayerPair record and the CapsuleDirection enum.
void RegisterTypes(serial::Registry& registry);

} // namespace wh::physics
