// Fixture: the game core sits on the application frame.
#pragma once

#include "app/Container.h"
#include "engine/ecs/Ecs.h"
