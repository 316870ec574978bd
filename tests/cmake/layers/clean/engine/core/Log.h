// Fixture: the engine core depends on nothing.
#pragma once

#include <cstdint>
