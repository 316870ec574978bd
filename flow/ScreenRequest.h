// Screen requests made by the state entry handlers. The ids are the main layer's and the game's screens
// (ui/hud's MainScreens, which sits above flow and cannot be included here); a test of the game keeps the
// two lists equal.
#pragma once

#include "engine/ecs/Ecs.h"

#include <cstdint>

namespace wh::flow {

inline constexpr int32_t MainLayerId = 0;
inline constexpr int32_t RoundCompletedScreenId = 2;
inline constexpr int32_t RoundFailedScreenId = 3;

// A new entity with a ShowScreenTag for screen `id` of layer `layer`.
void RequestScreen(ecs::World& world, int32_t layer, int32_t id);

} // namespace wh::flow
