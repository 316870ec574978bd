// Fixture: the provider lists every system.
#pragma once

#include "flow/States.h"
#include "game/core/Config.h"
#include "game/run/Move.h"
#include "levels/Spawner.h"
