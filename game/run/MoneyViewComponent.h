// A money object (a coin, a med pack, a rake, a trap, a wall, a gate): changes the player's money by its
// signed amount once, when something first touches it. Which objects can touch it is up to the physics
// layers; it does not check who did.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/anim/ParticleEffect.h"
#include "engine/physics/Collider.h"
#include "engine/serial/Registry.h"
#include "game/core/ViewComponents.h"

#include <cstdint>
#include <vector>

namespace wh::game::run {

class MoneyViewComponent : public ViewComponent {
public:
    MoneyViewComponent();

    std::string_view TypeName() const override { return "MoneyViewComponent"; }
    static void Reflect(serial::TypeInfo<MoneyViewComponent>& t);

    // Puts Health (its amount) on the entity, which counts a gain toward the level's money total.
    void EntityInit(ecs::Entity ecsEntity, ecs::World& ecsWorld, bool parentOnScene) override;
    void OnTriggerBegin(const scene::TriggerContact& contact) override;

    int32_t Health = 0;                                            // positive adds money, negative removes it
    scene::Ref<anim::Animator> Animator;                           // optional: told "Taken" when touched
    std::vector<scene::ObjectRef> GameObjects;                     // hidden when touched without an animator
    std::vector<scene::Ref<physics::Collider>> CollidersToDisable; // switched off when touched
    scene::Ref<anim::ParticleEffect> Fx;                           // optional, played when touched
    bool StunEffect = false;                                       // touching it also stuns the player

private:
    // The world is reached through the entity's handle, which reads null once that world is gone.
    ecs::Entity _entity;
    uint32_t _takenHash = 0;
};

} // namespace wh::game::run
