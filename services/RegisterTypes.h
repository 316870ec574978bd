// Registers the services' file-readable types.
#pragma once

#include "engine/serial/Registry.h"

namespace wh::services {
void RegisterTypes(serial::Registry& r);
}
