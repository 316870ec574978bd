// Fixture: an engine module above ecs.
#pragma once

#include "engine/core/Log.h"
#include "engine/ecs/Ecs.h"
