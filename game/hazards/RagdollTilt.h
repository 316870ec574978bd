// Tips a character's figure over with its ragdoll. The ragdoll's bodies keep their orientation as they
// fall, so the figure (the meshes, posed by their rig while the character stands) is turned, about its own
// origin at the feet, so that its up axis points at the ragdoll's head body. Does nothing while the head
// body is kinematic, that is while the ragdoll is switched off. Visual only.
#pragma once

#include "engine/core/Math.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Handle.h"
#include "engine/serial/Registry.h"

namespace wh::game::hazards {

class RagdollTilt : public scene::Behaviour {
public:
    std::string_view TypeName() const override { return "RagdollTilt"; }
    static void Reflect(serial::TypeInfo<RagdollTilt>& t);

    void OnLateFrame() override;
    bool Tilting() const { return _tilting; }

    scene::TransformRef Figure;          // turned about its origin
    scene::Ref<physics::Rigidbody> Head; // the ragdoll body the figure's top follows

private:
    Quaternion _standing{1, 0, 0, 0}; // the figure's world rotation when the ragdoll came on
    bool _tilting = false;
};

} // namespace wh::game::hazards
