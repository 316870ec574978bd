// The level's sprint finish as its files describe it: the level data's Finish reference, the finish's
// fields, and the two level-tool steps over them, the layout step and the check.
#pragma once

#include "tools/level/LevelDocument.h"

#include <optional>
#include <vector>

namespace wh::tools {

// The object carrying the level's FinishSprintViewComponent, as LevelData.Finish names it; nothing (with
// a problem) when the level has no level data, names no finish or names something else.
std::optional<Location> FindFinish(const LevelDocument& level, std::vector<Problem>& problems);

// Places the sprint track's pieces and the lanes' finish points for SprintDistance, and gives each
// competitor its data, as the finish's layout step does. False with problems when the level has no finish.
bool LayoutSprint(LevelDocument& level, std::vector<Problem>& problems);

// Faults that would break the race or leave a pedestal place empty.
void CheckFinish(const LevelDocument& level, std::vector<Problem>& problems);

} // namespace wh::tools
