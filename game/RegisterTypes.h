// Registers the game's file-readable types: those of the game's core, the game's provider and the
// behaviours of game/.
#pragma once

#include "engine/serial/Registry.h"

namespace wh::game {
void RegisterTypes(serial::Registry& r);
}
