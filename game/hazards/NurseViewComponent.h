// A nurse: gives the player an injection that changes its money by AddHealth after AnimationTime seconds.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/anim/ParticleEffect.h"
#include "engine/serial/Registry.h"
#include "game/core/ViewComponents.h"

#include <cstdint>

namespace wh::game::hazards {

class NurseViewComponent : public ViewComponent {
public:
    std::string_view TypeName() const override { return "NurseViewComponent"; }
    static void Reflect(serial::TypeInfo<NurseViewComponent>& t);

    // Puts NurseViewRef and Health (AddHealth) on the entity: a nurse who gives money counts toward the
    // level's money total.
    void EntityInit(ecs::Entity ecsEntity, ecs::World& ecsWorld, bool parentOnScene) override;
    void StartMoving();
    void ShowCollision();

    scene::Ref<anim::Animator> Animator;
    scene::Ref<anim::ParticleEffect> Particles; // optional, played with its children on contact
    int32_t AddHealth = 0;
    float AnimationTime = 0; // seconds the injection holds everybody still
};

// On every nurse's entity.
struct NurseViewRef {
    scene::Ref<NurseViewComponent> Value;
};

} // namespace wh::game::hazards
