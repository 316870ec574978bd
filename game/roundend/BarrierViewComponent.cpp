/*
 * Turns a contact with the barrier's trigger into a RoundBarrierState, and publishes the component
 * through BarrierView so that RoundBarrierSystem can open it.
 */
#include "game/roundend/BarrierViewComponent.h"

#include "flow/StateFactory.h"
#include "game/core/GameStates.h"

namespace wh::game::roundend {

void BarrierViewComponent::Reflect(serial::TypeInfo<BarrierViewComponent>& t) {
    t.Field("animator", &BarrierViewComponent::animator)
        .Field("triggerCollider", &BarrierViewComponent::triggerCollider);
}

void BarrierViewComponent::EntityInit(ecs::Entity ecsEntity, ecs::World& ecsWorld, bool parentOnScene) {
    _world = &ecsWorld;
    ecsEntity.Get<BarrierView>().ViewComponent = this;
}

void BarrierViewComponent::OnTriggerBegin(const scene::TriggerContact& contact) {
    // A contact before EntityInit returns with the trigger still enabled, so a later one can start
    // the check.
    if (!_world) return;
    flow::StateFactory::CreateState<RoundBarrierState>(*_world);
    if (physics::Collider* trigger = triggerCollider.Get()) trigger->SetEnabled(false);
}

void BarrierViewComponent::OpenBarrier() {
    // Hashed once, on the first call, and shared by the barriers.
    static const uint32_t open = anim::Animator::Hash("Open");
    if (anim::Animator* a = animator.Get()) a->SetTrigger(open);
}

} // namespace wh::game::roundend
