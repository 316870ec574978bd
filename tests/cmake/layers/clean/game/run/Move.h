// Fixture: the run uses flow and the game core.
#pragma once

#include "flow/States.h"
#include "game/core/Config.h"
