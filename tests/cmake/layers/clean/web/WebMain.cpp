// Fixture: the web entry may include everything.
#include "app/Container.h"
#include "game/Provider.h"
