// Fixture: the application frame uses only the engine.
#pragma once

#include "engine/scene/Scene.h"
