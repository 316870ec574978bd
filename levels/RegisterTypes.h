// Registers the level module's file-readable types.
#pragma once

#include "engine/serial/Registry.h"

namespace wh::levels {
void RegisterTypes(serial::Registry& r);
}
