// Fixture: a test follows the rule of the folder it tests.
#include "levels/Spawner.h"

#include "game/core/Config.h"
#include "tests/support/Helper.h"
