// Components shared by many parts of the game: the level's data and the lost-run marker.
#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/Handle.h"

#include <cstdint>

namespace wh::game {

// On the level entity, copied from the level template.
struct LevelData {
    int32_t InitialMoney = 0;
    // The level's finish sprint area.
    scene::Ref<scene::Behaviour> Finish;
};

// On the player entity once the run is lost; any Loser stops the run's movers and hazards.
struct Loser {
    float Timer = 0; // seconds since it was added
};

} // namespace wh::game
