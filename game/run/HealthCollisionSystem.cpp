#include "game/run/HealthCollisionSystem.h"

#include "game/run/PickupHaptic.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace wh::game::run {

void HealthCollisionSystem::Run() {
    for (int i : _signals) {
        // Money that arrives once someone has lost is dropped, not kept for later.
        if (!_losers.IsEmpty()) continue;
        const int32_t value = _signals.Get1(i).Value;
        // Summed in 64 bits: a large pickup must saturate at the largest int, not wrap to a negative.
        const int64_t sum = int64_t{_levelDataHolder->CurrentHealth} + value;
        _levelDataHolder->CurrentHealth =
            static_cast<int32_t>(std::clamp<int64_t>(sum, 0, std::numeric_limits<int32_t>::max()));
        _levelDataHolder->AllowFailCheck = true;
        PlayPickupHaptic(value);
    }
}

} // namespace wh::game::run
