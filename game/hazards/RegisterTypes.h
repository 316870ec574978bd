// Registers the hazards' file-readable types.
#pragma once

#include "engine/serial/Registry.h"

namespace wh::game::hazards {
void RegisterTypes(serial::Registry& r);
}
