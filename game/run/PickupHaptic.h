// The pulse of a pickup: medium impact for a gain, heavy impact for a loss, nothing for zero; only while
// vibration is switched on.
#pragma once

#include <cstdint>

namespace wh::game::run {

void PlayPickupHaptic(int32_t value);

} // namespace wh::game::run
