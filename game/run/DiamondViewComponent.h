// A diamond object: gives its diamonds once, when something first touches it, and then looks taken.
#pragma once

#include "engine/anim/ParticleEffect.h"
#include "engine/physics/Collider.h"
#include "engine/serial/Registry.h"
#include "game/core/ViewComponents.h"

#include <cstdint>
#include <vector>

namespace wh::game::run {

class DiamondViewComponent : public ViewComponent {
public:
    std::string_view TypeName() const override { return "DiamondViewComponent"; }
    static void Reflect(serial::TypeInfo<DiamondViewComponent>& t);

    // Puts Health (its Diamonds) on the entity, which counts them toward the level's money total.
    void EntityInit(ecs::Entity ecsEntity, ecs::World& ecsWorld, bool parentOnScene) override;
    void OnTriggerBegin(const scene::TriggerContact& contact) override;

    int32_t Diamonds = 0;
    std::vector<scene::ObjectRef> GameObjects;                     // hidden when taken
    std::vector<scene::Ref<physics::Collider>> CollidersToDisable; // switched off when taken
    scene::Ref<anim::ParticleEffect> Fx;                           // optional, played when taken

private:
    ecs::Entity _entity;
};

} // namespace wh::game::run
