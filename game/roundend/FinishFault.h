// What stops a level's finish from holding a race, found when the finish walk begins.
#pragma once

#include "engine/ecs/Ecs.h"
#include "game/roundend/FinishSprintViewComponent.h"
#include "levels/LevelComponents.h"

#include <string>

namespace wh::game::roundend {

// Whether `finish` can hold a race: it exists and has both ends of the player's lane.
bool CanHoldRace(const FinishSprintViewComponent* finish);
// Empty when `finish` can hold a race; otherwise what is wrong with it, for the log.
std::string FinishFault(const FinishSprintViewComponent* finish);

// The address of the level spawned last, or "level <n>" (counted from 1) when it came from no address.
std::string CurrentLevelName(
    const ecs::Filter<ecs::Inc<levels::AddressableLevelAsset, levels::AssetSpawnedTag>>& spawned);

} // namespace wh::game::roundend
