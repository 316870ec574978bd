/*
 * Picks the pulse from the sign of the amount alone, so 1 and 500 feel the same.
 */
#include "game/run/PickupHaptic.h"

#include "services/PlayHaptic.h"

namespace wh::game::run {

void PlayPickupHaptic(int32_t value) {
    if (value == 0) return;
    services::PlayHaptic(value > 0 ? haptics::HapticPattern::MediumImpact
                                   : haptics::HapticPattern::HeavyImpact);
}

} // namespace wh::game::run
