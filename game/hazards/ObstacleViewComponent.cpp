/*
 * Marks an obstacle's entity as something that knocks the player out, plays its walk and strike,
 * and keeps its label turned with the camera. The camera is looked up when the entity is set up,
 * or at start if that has not happened. Walking and striking are called from outside, while the
 * label turns by itself each frame.
 */
#include "game/hazards/ObstacleViewComponent.h"

#include "engine/scene/Transform.h"
#include "game/core/RunComponents.h"
#include "game/hazards/HazardAnimation.h"

#include <glm/geometric.hpp>

namespace wh::game::hazards {

void ObstacleViewComponent::Reflect(serial::TypeInfo<ObstacleViewComponent>& t) {
    t.Field("Animator", &ObstacleViewComponent::Animator)
        .Field("Particles", &ObstacleViewComponent::Particles)
        .Field("canvas", &ObstacleViewComponent::canvas)
        .Field("Delay", &ObstacleViewComponent::Delay);
}

void ObstacleViewComponent::EntityInit(ecs::Entity ecsEntity, ecs::World& ecsWorld, bool parentOnScene) {
    ecsEntity.Get<CrashObstacle>().RagdollDelay = Delay;
    _mainCamera = camera::Camera::Main();
}

void ObstacleViewComponent::OnStart() {
    // A blocker that was never spawned as an entity still turns its label.
    if (!_mainCamera) _mainCamera = camera::Camera::Main();
}

void ObstacleViewComponent::OnFrame() {
    scene::Transform* label = canvas.Get();
    const camera::Camera* cam = _mainCamera.Get();
    if (!label || !cam) return;
    Vector3 forward = cam->GetTransform().Forward();
    // Dropping the height keeps the label upright: a camera forward of (0.6, -0.8, 0) becomes
    // (0.6, 0, 0), then (1, 0, 0) once normalised.
    forward.y = 0;
    if (glm::dot(forward, forward) < 1e-12f) return; // the camera looks straight down: keep the last turn
    label->SetRotation(math::LookRotation(glm::normalize(forward)));
}

void ObstacleViewComponent::StartMoving() {
    if (anim::Animator* a = Animator.Get()) a->SetBool(HazardAnimation::Walk(), true);
}

void ObstacleViewComponent::ShowCollision() {
    // Later contacts must not restart the strike or its particles.
    if (_alreadyAttack) return;
    if (anim::Animator* a = Animator.Get()) {
        a->SetTrigger(HazardAnimation::Attack());
        a->SetBool(HazardAnimation::Walk(), false);
    }
    if (anim::ParticleEffect* fx = Particles.Get()) fx->Play(true);
    _alreadyAttack = true;
}

} // namespace wh::game::hazards
