/*
 * At spawn the view keeps its entity and records its worth there; on contact it switches its own
 * parts off, then puts DiamondCollisionSignal on that same entity for DiamondCollisionSystem to
 * read.
 */
#include "game/run/DiamondViewComponent.h"

#include "engine/scene/SceneObject.h"
#include "game/core/RunComponents.h"

namespace wh::game::run {

void DiamondViewComponent::Reflect(serial::TypeInfo<DiamondViewComponent>& t) {
    t.Field("Diamonds", &DiamondViewComponent::Diamonds, serial::IntegerRange{0, 1000000, "a diamond count"})
        .Field("GameObjects", &DiamondViewComponent::GameObjects)
        .Field("CollidersToDisable", &DiamondViewComponent::CollidersToDisable)
        .Field("Fx", &DiamondViewComponent::Fx);
}

void DiamondViewComponent::EntityInit(ecs::Entity ecsEntity, ecs::World& ecsWorld, bool parentOnScene) {
    _entity = ecsEntity;
    _entity.Get<Health>().Value = Diamonds;
}

void DiamondViewComponent::OnTriggerBegin(const scene::TriggerContact& contact) {
    // Switching these off is what makes the payment happen once: a trigger collider left out of
    // the list could report another contact and raise the signal again.
    for (const auto& collider : CollidersToDisable)
        if (physics::Collider* c = collider.Get()) c->SetEnabled(false);
    for (const auto& object : GameObjects)
        if (scene::SceneObject* o = object.Get()) o->SetActive(false);
    // Before its spawn, or once its level's entities are gone, there is nobody to give the diamonds to.
    if (_entity.IsAlive()) _entity.Get<DiamondCollisionSignal>().Value = Diamonds;
    if (anim::ParticleEffect* fx = Fx.Get()) fx->Play();
}

} // namespace wh::game::run
