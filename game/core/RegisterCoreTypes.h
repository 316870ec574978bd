// Registers the file-readable types of the game's core: the tuning asset, the scene bridge's providers,
// behaviours and records, and the entity templates.
#pragma once

#include "engine/serial/Registry.h"

namespace wh::game {
void RegisterCoreTypes(serial::Registry& r);
}
