// Fixture: services use the game core.
#pragma once

#include "game/core/Config.h"
