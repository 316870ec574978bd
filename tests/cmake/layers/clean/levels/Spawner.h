// Fixture: levels use the game core and the frame.
#pragma once

#include "app/Container.h"
#include "game/core/Config.h"
