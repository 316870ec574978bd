/*
 * Counts injections down by frame time; an expired one becomes a HealthCollisionSignal on a new
 * entity.
 */
#include "game/hazards/NurseInjectSystem.h"

namespace wh::game::hazards {

void NurseInjectSystem::Run() {
    for (int i : _injections) {
        NurseInject& inject = _injections.Get1(i);
        inject.InjectTime -= _time->DeltaTime;
        if (inject.InjectTime > 0) continue;
        _world->NewEntity().Get<HealthCollisionSignal>().Value = inject.AddHealth;
        // Removed last, because AddHealth is read from the component just above.
        _injections.GetEntity(i).Del<NurseInject>();
    }
}

} // namespace wh::game::hazards
