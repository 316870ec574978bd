/*
 * Judges whether a finish can hold a race, and names the level for the log. Both checks test the
 * same three things, so a condition added to one belongs in the other too.
 */
#include "game/roundend/FinishFault.h"

#include "levels/ProgressionInfo.h"

namespace wh::game::roundend {

bool CanHoldRace(const FinishSprintViewComponent* finish) {
    return finish && finish->PlayerStartPoint && finish->PlayerFinishPoint;
}

std::string FinishFault(const FinishSprintViewComponent* finish) {
    if (!finish) return "LevelData.Finish names no FinishSprintViewComponent";
    if (!finish->PlayerStartPoint) return "the finish has no PlayerStartPoint";
    if (!finish->PlayerFinishPoint) return "the finish has no PlayerFinishPoint";
    return {};
}

std::string CurrentLevelName(
    const ecs::Filter<ecs::Inc<levels::AddressableLevelAsset, levels::AssetSpawnedTag>>& spawned) {
    if (!spawned.IsEmpty()) return spawned.Get1(spawned.Count() - 1).TargetAddres;
    // CurrentLevel counts from 0, so 4 reads "level 5".
    return "level " + std::to_string(levels::ProgressionInfo::CurrentLevel + 1);
}

} // namespace wh::game::roundend
