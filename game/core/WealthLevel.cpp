#include "game/core/WealthLevel.h"

#include <algorithm>
#include <cstddef>

namespace wh::game {

int32_t GetWealthLevel(int32_t money, int32_t moneyOnLevel, const GameConfig& gameConfig) {
    // Divided in double, which holds every int exactly, then rounded once to float, the thresholds' type: a
    // share that is exactly a threshold (30 of 100 against 0.3) lands on it, not just below.
    const float r = static_cast<float>(static_cast<double>(money) / static_cast<double>(moneyOnLevel));
    const float carriage = gameConfig.DisabledCarriagePercent;
    const float crutches = gameConfig.CrutchesPercent;
    const float lame = gameConfig.LamePercent;
    const float gown = gameConfig.HospitalGownPercent;
    if (r < carriage) return 0;
    if (carriage <= r && r < crutches) return 1;
    if (crutches <= r && r < lame) return 2;
    if (lame <= r && r < gown) return 3;
    if (r >= gown) return 4;
    return NoWealthLevel;
}

float WealthFactor(const std::vector<float>& factors, int32_t wealthLevel) {
    if (factors.empty()) return 1;
    const size_t last = factors.size() - 1;
    const size_t index = wealthLevel < 0 ? 0 : std::min(static_cast<size_t>(wealthLevel), last);
    return factors[index];
}

} // namespace wh::game
