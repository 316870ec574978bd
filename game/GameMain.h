// What the program needs from the game's folders: their types for the file readers. The report of what the
// game did is GameReport (game/GameReport.h).
#pragma once

#include "engine/serial/Registry.h"

namespace wh::game {

// Registers the types of game/, levels/ and services/.
void RegisterGameTypes(serial::Registry& r);

} // namespace wh::game
