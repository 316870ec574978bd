// The player's appearance stage as the movement speed tables read it. The tables are authored, so a stage
// past the end of a table or a stage not chosen yet must not index past it.
#pragma once

#include <cstdint>
#include <vector>

namespace wh::game::run {

// The appearance stage for the speed tables: -1 (no appearance chosen yet) and any other negative value
// count as stage 0.
int32_t SpeedStage(int32_t currentAppearance);

// The factor of `stage` in a per-stage table: a table shorter than the stage gives its last entry, an
// empty table gives 1.
float StageFactor(const std::vector<float>& table, int32_t stage);

} // namespace wh::game::run
