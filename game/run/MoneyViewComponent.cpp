/*
 * Turns a touch on a money object into signals for other systems. EntityInit keeps the entity's
 * handle and puts the amount on it; OnTriggerBegin later uses that handle to request the money
 * change, and handles the visible reaction itself.
 */
#include "game/run/MoneyViewComponent.h"

#include "engine/scene/SceneObject.h"
#include "game/core/RunComponents.h"

namespace wh::game::run {

MoneyViewComponent::MoneyViewComponent() : _takenHash(anim::Animator::Hash("Taken")) {}

void MoneyViewComponent::Reflect(serial::TypeInfo<MoneyViewComponent>& t) {
    // Sums of money stay far from the int32_t limits.
    t.Field("Health", &MoneyViewComponent::Health,
            serial::IntegerRange{-1000000, 1000000, "an amount of money"})
        .Field("Animator", &MoneyViewComponent::Animator)
        .Field("GameObjects", &MoneyViewComponent::GameObjects)
        .Field("CollidersToDisable", &MoneyViewComponent::CollidersToDisable)
        .Field("Fx", &MoneyViewComponent::Fx)
        .Field("StunEffect", &MoneyViewComponent::StunEffect);
}

void MoneyViewComponent::EntityInit(ecs::Entity ecsEntity, ecs::World& ecsWorld, bool parentOnScene) {
    _entity = ecsEntity;
    // The qualified name is needed because plain Health means the member here.
    _entity.Get<game::Health>().Value = Health;
}

void MoneyViewComponent::OnTriggerBegin(const scene::TriggerContact& contact) {
    // Nothing here remembers the touch, so switching these colliders off is what keeps the amount
    // from being applied again.
    for (const auto& collider : CollidersToDisable)
        if (physics::Collider* c = collider.Get()) c->SetEnabled(false);
    if (anim::Animator* animator = Animator.Get()) {
        animator->SetTrigger(_takenHash);
    } else {
        for (const auto& object : GameObjects)
            if (scene::SceneObject* o = object.Get()) o->SetActive(false);
    }
    // Before its spawn, or once its level's entities are gone, there is no money to change.
    if (_entity.IsAlive()) {
        // HealthCollisionSystem adds this and clamps the sum at zero: with 30 carried, an amount
        // of -50 leaves 0.
        _entity.Get<HealthCollisionSignal>().Value = Health;
        if (StunEffect)
            if (ecs::World* world = _entity.Owner()) world->NewEntity().Get<StunEffectSignal>();
    }
    if (anim::ParticleEffect* fx = Fx.Get()) fx->Play();
}

} // namespace wh::game::run
