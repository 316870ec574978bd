// Registers the round end's file-readable types.
#pragma once

#include "engine/serial/Registry.h"

namespace wh::game::roundend {
void RegisterTypes(serial::Registry& r);
}
