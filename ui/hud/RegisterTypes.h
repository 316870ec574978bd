// Registers the HUD's file-readable types.
#pragma once

#include "engine/serial/Registry.h"

namespace wh::hud {
void RegisterTypes(serial::Registry& r);
}
