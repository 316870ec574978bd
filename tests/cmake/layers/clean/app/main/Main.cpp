// Fixture: the program entry may include everything.
#include "app/Container.h"
#include "flow/States.h"
#include "game/Provider.h"
