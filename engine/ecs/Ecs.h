// The entity-component framework: World and Entity, Filter<Inc<...>, Exc<...>>, systems and groups.
//
// Storage: one pool per component type holding components in stable slots (see Storage.h); filters keep a
// sorted entity list per distinct type combination, shared by every system of the world that declares it,
// and updated incrementally from the pools' lists of interested filters.
#pragma once

#include "engine/ecs/Filter.h"
#include "engine/ecs/Systems.h"
#include "engine/ecs/World.h"
