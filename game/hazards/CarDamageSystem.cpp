/*
 * Turns a player's CrashDamageSignal into a lost run.
 */
#include "game/hazards/CarDamageSystem.h"

#include "services/PlayHaptic.h"

namespace wh::game::hazards {

void CarDamageSystem::Run() {
    for (int i : _players) {
        const ecs::Entity player = _players.GetEntity(i);
        // Get adds Loser when absent; the returned reference is not needed.
        player.Get<Loser>();
        services::PlayHaptic(haptics::HapticPattern::Failure);
        player.Del<CrashDamageSignal>();
    }
}

} // namespace wh::game::hazards
