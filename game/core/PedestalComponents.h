// What the player's contact hub and the pedestals' money throwing share: the marker of a pedestal's entity
// and the player's throwing state.
#pragma once

#include "engine/ecs/Ecs.h"

namespace wh::game {

// On every pedestal's entity, next to its PedestalComponent: tells the contact hub the entity is a pedestal.
struct PedestalViewRef {
    // Its price has reached 0. Its pack is switched off before it completes, which ends the player's
    // contact; the hub keeps ThrowingMoney then, so that the next throw pass completes it.
    bool PaidOff = false;
};

// On the player while it touches a pedestal: that pedestal's entity.
struct ThrowingMoney {
    ecs::Entity PedestalEntity;
};

} // namespace wh::game
