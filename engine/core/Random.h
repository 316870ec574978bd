// One seedable, shared random generator (PCG32). The same seed gives the same numbers on every compiler
// and target, which replays and tests depend on, so no standard distribution is used.
#pragma once

#include <cstdint>

namespace wh {

class Random {
public:
    static void Seed(uint64_t seed);
    // Integer in [min, maxExclusive); returns min when the range is empty.
    static int Range(int min, int maxExclusive);
    // Float in [min, max].
    static float Range(float min, float max);
    // Float in [0, 1].
    static float Value();
    static uint32_t NextUInt();
};

} // namespace wh
