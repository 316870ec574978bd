// Registers the player run's file-readable types.
#pragma once

#include "engine/serial/Registry.h"

namespace wh::game::run {
void RegisterTypes(serial::Registry& r);
}
