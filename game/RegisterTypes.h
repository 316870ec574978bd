// Registers the game's file-readable types (game data, providers, scene bridge and templates).
#pragma once

#include "engine/serial/Registry.h"

namespace wh::game {
void RegisterTypes(serial::Registry& r);
}
