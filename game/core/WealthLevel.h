// The wealth level: the stage, 0 to 4, that the share of the level's money the player holds gives. It
// chooses the player's appearance, its speeds and whether the round barrier opens.
#pragma once

#include "game/core/GameConfig.h"

#include <cstdint>
#include <vector>

namespace wh::game {

inline constexpr int32_t WealthLevelCount = 5;
// What GetWealthLevel gives when the money share fits no stage: a level without positive money that the
// player holds none of, or thresholds out of order. It names no stage and must never index a table.
inline constexpr int32_t NoWealthLevel = -1;

// The stage for holding `money` of the `moneyOnLevel` available, by the config's four thresholds (the
// ratio is taken in floating point: a positive money on a level of 0 is an infinite share, stage 4).
int32_t GetWealthLevel(int32_t money, int32_t moneyOnLevel, const GameConfig& gameConfig);

// The factor of a per-stage table (the config's speed factors) for `wealthLevel`. No stage yet (-1) reads
// stage 0; a stage past the table's end reads its last entry; an empty table gives 1.
float WealthFactor(const std::vector<float>& factors, int32_t wealthLevel);

} // namespace wh::game
