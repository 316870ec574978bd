/*
 * Clamps stages so that they can index a speed table.
 */
#include "game/run/SpeedStage.h"

#include <algorithm>
#include <cstddef>

namespace wh::game::run {

int32_t SpeedStage(int32_t currentAppearance) {
    return std::max<int32_t>(currentAppearance, 0);
}

float StageFactor(const std::vector<float>& table, int32_t stage) {
    if (table.empty()) return 1;
    // With three entries, stage 5 reads index 2. An empty table must return earlier, as size() - 1
    // would wrap.
    const size_t index = std::min(static_cast<size_t>(std::max<int32_t>(stage, 0)), table.size() - 1);
    return table[index];
}

} // namespace wh::game::run
