/*
 * Leans a figure toward its ragdoll's head after the frame's other updates, starting from the
 * rotation it had when the tilt began.
 */
#include "game/hazards/RagdollTilt.h"

#include "engine/scene/Transform.h"

#include <glm/geometric.hpp>
#include <glm/gtx/quaternion.hpp>

namespace wh::game::hazards {

void RagdollTilt::Reflect(serial::TypeInfo<RagdollTilt>& t) {
    t.Field("Figure", &RagdollTilt::Figure).Field("Head", &RagdollTilt::Head);
}

void RagdollTilt::OnLateFrame() {
    scene::Transform* figure = Figure.Get();
    const physics::Rigidbody* head = Head.Get();
    if (!figure || !head || head->IsKinematic) return;
    if (!_tilting) {
        _tilting = true;
        _standing = figure->Rotation();
    }
    const Vector3 up = _standing * Vector3(0, 1, 0);
    const Vector3 toHead = head->GetTransform().Position() - figure->Position();
    // A head at the figure's origin gives no direction to normalise, so the last rotation stays.
    if (glm::dot(toHead, toHead) < 1e-12f) return;
    // The shortest turn is applied to the stored standing rotation, not the current one, so tilts
    // do not add up over frames.
    figure->SetRotation(glm::rotation(up, glm::normalize(toHead)) * _standing);
}

} // namespace wh::game::hazards
