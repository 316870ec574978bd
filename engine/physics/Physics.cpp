/*
 * Describes the module's colliders, bodies, joints and settings to the serial registry, pairing a
 * text name with a pointer to each bound member. Private members are reachable because the
 * collider classes befriend RegisterTypes.
 */
#include "engine/physics/Physics.h"

#include "engine/serial/Registry.h"

namespace wh::physics {

void RegisterTypes(serial::Registry& r) {
    // The fields every collider shares, named through the concrete type (the registry wants T's members).
    auto colliderFields = []<class T>(serial::TypeInfo<T>& t) -> serial::TypeInfo<T>& {
        // Returning the type info lets each collider chain its own shape fields after these two.
        return t.Field("Center", static_cast<Vector3 T::*>(&Collider::_center))
            .Field("IsTrigger", static_cast<bool T::*>(&Collider::_isTrigger));
    };
    r.Enum<CapsuleDirection>(
        "CapsuleDirection",
        {{"X", CapsuleDirection::X}, {"Y", CapsuleDirection::Y}, {"Z", CapsuleDirection::Z}});
    // These pointers reach the fields directly, so a write through them skips the setters and
    // their ShapeChanged call.
    colliderFields(r.Behaviour<BoxCollider>("BoxCollider")).Field("Size", &BoxCollider::_size);
    colliderFields(r.Behaviour<SphereCollider>("SphereCollider")).Field("Radius", &SphereCollider::_radius);
    colliderFields(r.Behaviour<CapsuleCollider>("CapsuleCollider"))
        .Field("Radius", &CapsuleCollider::_radius)
        .Field("Height", &CapsuleCollider::_height)
        .Field("Direction", &CapsuleCollider::_direction);
    r.Behaviour<Rigidbody>("Rigidbody")
        .Field("Mass", &Rigidbody::Mass)
        .Field("IsKinematic", &Rigidbody::IsKinematic)
        .Field("UseGravity", &Rigidbody::UseGravity)
        .Field("Velocity", &Rigidbody::Velocity);
    // BuildJointRows replaces a negative Distance with the measured length, so once a joint with
    // anchors 2 apart has acted, this field reads 2, not -1.
    r.Behaviour<DistanceJoint>("DistanceJoint")
        .Field("ConnectedBody", &DistanceJoint::ConnectedBody)
        .Field("Anchor", &DistanceJoint::Anchor)
        .Field("ConnectedAnchor", &DistanceJoint::ConnectedAnchor)
        .Field("Distance", &DistanceJoint::Distance)
        .Field("EnableCollision", &DistanceJoint::EnableCollision);
    // Layers count from zero, hence the upper bound of LayerCount - 1 for both members of a pair.
    const serial::IntegerRange layers{0, LayerCount - 1, "a layer"};
    r.Record<LayerPair>("LayerPair").Field("A", &LayerPair::A, layers).Field("B", &LayerPair::B, layers);
    r.Asset<PhysicsSettings>("PhysicsSettings")
        .Field("Gravity", &PhysicsSettings::Gravity)
        .Field("FixedTimestep", &PhysicsSettings::FixedTimestep)
        .Field("IgnoredLayerPairs", &PhysicsSettings::IgnoredLayerPairs);
}

} // namespace wh::physics
