// A walking obstacle: knocks the player out on contact (its entity is a CrashObstacle) and strikes once.
// Its name label faces the way the camera looks. Pedestals use it as their blocker too.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/anim/ParticleEffect.h"
#include "engine/camera/Camera.h"
#include "engine/serial/Registry.h"
#include "game/core/ViewComponents.h"

namespace wh::game::hazards {

class ObstacleViewComponent : public ViewComponent {
public:
    std::string_view TypeName() const override { return "ObstacleViewComponent"; }
    static void Reflect(serial::TypeInfo<ObstacleViewComponent>& t);

    // Puts CrashObstacle (RagdollDelay = Delay) on the entity.
    void EntityInit(ecs::Entity ecsEntity, ecs::World& ecsWorld, bool parentOnScene) override;
    void OnStart() override;
    void OnFrame() override;
    void StartMoving();
    // Strikes the first time only.
    void ShowCollision();
    bool AlreadyAttacked() const { return _alreadyAttack; }

    scene::Ref<anim::Animator> Animator;
    scene::Ref<anim::ParticleEffect> Particles; // optional, played with its children on the first contact
    scene::TransformRef canvas;                 // optional world-space canvas with the name label
    float Delay = 0;                            // seconds between the knock-out and the player's ragdoll

private:
    scene::Ref<camera::Camera> _mainCamera;
    bool _alreadyAttack = false;
};

} // namespace wh::game::hazards
