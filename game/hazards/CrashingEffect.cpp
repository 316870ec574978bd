/*
 * Reacts to the first trigger contact by placing, turning and switching on a crash effect.
 */
#include "game/hazards/CrashingEffect.h"

#include "engine/physics/Collider.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

#include <glm/geometric.hpp>
#include <glm/gtx/quaternion.hpp>

namespace wh::game::hazards {

void CrashingEffect::Reflect(serial::TypeInfo<CrashingEffect>& t) {
    t.Field("CrashFx", &CrashingEffect::CrashFx);
}

void CrashingEffect::OnTriggerBegin(const scene::TriggerContact& contact) {
    if (_alreadyCrash) return;
    const auto* toucher = dynamic_cast<const physics::Collider*>(contact.OtherCollider.Get());
    if (!toucher) return;
    // Set only once the collider is known, so a contact without one does not use up the single
    // showing.
    _alreadyCrash = true;
    const Vector3 own = GetTransform().Position();
    const Vector3 point = toucher->ClosestPoint(own);
    // Points from the toucher towards this object: own (3,0,0) and point (1,0,0) give (2,0,0),
    // which ShowCollision normalises.
    ShowCollision(point, own - point);
}

void CrashingEffect::ShowCollision(const Vector3& point, const Vector3& normal) {
    anim::ParticleEffect* fx = CrashFx.Get();
    if (!fx) return;
    scene::Transform& t = fx->GetTransform();
    t.SetPosition(point);
    // The effect emits along its up axis. A toucher reaching past this object's centre gives no direction.
    if (glm::dot(normal, normal) > 1e-12f)
        t.SetRotation(glm::rotation(Vector3(0, 1, 0), glm::normalize(normal)));
    // Switched on last, so the effect becomes active already in place.
    fx->Object().SetActive(true);
}

} // namespace wh::game::hazards
