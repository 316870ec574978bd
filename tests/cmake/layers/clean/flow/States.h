// Fixture: flow requests levels and uses services.
#pragma once

#include "flow/Factory.h"
#include "levels/Spawner.h"
#include "services/Camera.h"
