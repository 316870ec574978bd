// Pickup amounts and the one-frame signals that apply them. The level data calls money "health".
#pragma once

#include <cstdint>

namespace wh::game::run {

// The signed amount of a pickup: a money object's money, a diamond object's diamonds, a nurse's money.
struct Health {
    int32_t Value = 0;
};

// A money change to apply to the player. One-frame.
struct HealthCollisionSignal {
    int32_t Value = 0;
};

// The diamonds of a diamond object that was just touched, on its own entity. One-frame.
struct DiamondCollisionSignal {
    int32_t Value = 0;
};

} // namespace wh::game::run
