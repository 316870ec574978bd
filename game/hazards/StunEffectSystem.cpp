/*
 * Tests the signals only for emptiness, and passes over players whose StunFx is empty.
 */
#include "game/hazards/StunEffectSystem.h"

namespace wh::game::hazards {

void StunEffectSystem::Run() {
    if (_signals.IsEmpty()) return;
    for (int i : _players)
        if (anim::ParticleEffect* fx = _players.Get1(i).StunFx.Get()) fx->Play();
}

} // namespace wh::game::hazards
