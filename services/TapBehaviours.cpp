/*
 * Answers a press on the object, either by placing an effect where the pointer's ray hits the
 * physics world or by firing an animator trigger.
 */
#include "services/TapBehaviours.h"

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/SceneObject.h"

namespace wh::services {

void TapFX::OnPointerDown(const scene::PointerEvent& event) {
    serial::Template* effect = Effect.Get();
    camera::Camera* camera = camera::Camera::Main();
    physics::PhysicsWorld* world = Engine::FindCurrentService<physics::PhysicsWorld>();
    // Checked together before the ray is cast, since each of these can be absent.
    if (!effect || !effect->Root() || !camera || !world) return;
    const camera::Ray ray = camera->ScreenPointToRay(event.ScreenPosition);
    std::optional<physics::RaycastHit> hit = world->Raycast(ray.Origin, ray.Direction);
    if (!hit) return;
    // The identity quaternion, w first, leaves the copy upright whatever the slope of the surface
    // hit.
    scene::Instantiate(*effect->Root(), hit->Point, Quaternion(1, 0, 0, 0));
}

void TapAnimTrigger::OnCreated() {
    // An animator that is already set skips both the search and the warning; otherwise the warning
    // is logged even when the search finds one.
    if (_animator.Get()) return;
    _animator = Object().GetComponentInChildren<anim::Animator>(true);
    Log::Warning("Animator not set (TapAnimTrigger on \"" + Object().Name() + "\")");
}

void TapAnimTrigger::OnPointerDown(const scene::PointerEvent&) {
    if (anim::Animator* animator = _animator.Get())
        animator->SetTrigger(_triggerKey); // presses are rare: hashed here
}

} // namespace wh::services
