#include "game/core/EntityComponents.h"

namespace wh::game {

void RagdollComponent::SetMode(bool enabled) const {
    // Parts of a ragdoll destroyed meanwhile (a torn-down level) are skipped.
    for (const auto& collider : Colliders)
        if (physics::Collider* c = collider.Get()) c->SetEnabled(enabled);
    for (const auto& body : Rigidbodies)
        if (physics::Rigidbody* b = body.Get()) b->IsKinematic = !enabled;
    if (anim::Animator* a = Animator.Get()) a->SetEnabled(!enabled);
    if (physics::Collider* hit = HitTrigger.Get()) hit->SetEnabled(!enabled);
}

} // namespace wh::game
