// The animator parameters the hazards drive, hashed once.
#pragma once

#include <cstdint>

namespace wh::game::hazards {

struct HazardAnimation {
    static uint32_t Walk();   // bool: walking its patrol
    static uint32_t Inject(); // trigger: a nurse's injection
    static uint32_t Attack(); // trigger: a walking obstacle's blow
};

} // namespace wh::game::hazards
