#include "game/core/PhysicsListeners.h"

namespace wh::game {

void TriggerListener::OnTriggerBegin(const scene::TriggerContact& contact) {
    // Before its spawn, or after its level's entities were destroyed, there is nobody to tell.
    if (!Entity.IsAlive()) return;
    Triggered& report = Entity.Get<Triggered>();
    report.Collider = scene::Ref<physics::Collider>::FromId(contact.OtherCollider.Id());
    report.Other = FindEntity(contact.Other.Get());
}

void CollisionListener::OnCollisionBegin(const scene::CollisionContact& contact) {
    if (!Entity.IsAlive()) return;
    Collidied& report = Entity.Get<Collidied>();
    report.Collision = contact;
    report.Other = FindEntity(contact.Other.Get());
}

} // namespace wh::game
