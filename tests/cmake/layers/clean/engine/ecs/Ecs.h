// Fixture: the entity world uses only the engine core.
#pragma once

#include "engine/core/Log.h"
