/*
 * Runs down each knock-out delay, then enables the ragdoll and raises the stun signal.
 */
#include "game/hazards/DelayRagdollEnableSystem.h"

namespace wh::game::hazards {

void DelayRagdollEnableSystem::Run() {
    for (int i : _delayed) {
        DelayRagdollEnable& delay = _delayed.Get2(i);
        delay.Delay -= _time->DeltaTime;
        if (delay.Delay > 0) continue;
        const ecs::Entity entity = _delayed.GetEntity(i);
        // Removing the delay makes the switch and the signal happen once per knock-out.
        entity.Del<DelayRagdollEnable>();
        _delayed.Get1(i).SetMode(true);
        _world->NewEntity().Get<StunEffectSignal>();
    }
}

} // namespace wh::game::hazards
