// Registers the screen framework's file-readable types.
#pragma once

#include "engine/serial/Registry.h"

namespace wh::uicore {
void RegisterTypes(serial::Registry& r);
}
