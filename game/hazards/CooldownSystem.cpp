/*
 * Ticks cooldowns; 0.01 left and a 0.02 frame gives -0.01, so the component goes in that same run.
 */
#include "game/hazards/CooldownSystem.h"

namespace wh::game::hazards {

void CooldownSystem::Run() {
    for (int i : _cooldowns) {
        Cooldown& cooldown = _cooldowns.Get1(i);
        cooldown.Value -= _time->DeltaTime;
        if (cooldown.Value <= 0) _cooldowns.GetEntity(i).Del<Cooldown>();
    }
}

} // namespace wh::game::hazards
