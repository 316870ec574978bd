/*
 * Signals are handled one by one, so two diamonds touched in the same frame are added and felt
 * separately.
 */
#include "game/run/DiamondCollisionSystem.h"

#include "game/run/PickupHaptic.h"

namespace wh::game::run {

void DiamondCollisionSystem::Run() {
    for (int i : _signals) {
        const int32_t value = _signals.Get1(i).Value;
        _levelDataHolder->CollectedDiamondsOnThisLevel(value); // ignores a negative value
        PlayPickupHaptic(value);
    }
}

} // namespace wh::game::run
