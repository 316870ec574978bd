// Component records that the player's run, the hazards and the round end share: pickup amounts and their
// signals, timers and knock-out records, injections, the crowd. The level data calls money "health".
#pragma once

#include "engine/scene/Handle.h"

#include <cstdint>
#include <vector>

namespace wh::game {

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

// Seconds left; removed when it reaches 0 or less.
struct Cooldown {
    float Value = 0;
};

// On every entity that knocks the player out on contact: seconds between the contact and the ragdoll.
struct CrashObstacle {
    float RagdollDelay = 0;
};

// On the player after a knock-out: seconds left until the ragdoll is switched on.
struct DelayRagdollEnable {
    float Delay = 0;
};

// On the player while an injection lasts: seconds left, and the money change to apply at the end.
struct NurseInject {
    float InjectTime = 0;
    int32_t AddHealth = 0;
};

// One-frame, on its own new entity: play the player's stun effect.
struct StunEffectSignal {};

// On the player after it touched a crash obstacle; removed by the car damage system, not at the end of
// the frame.
struct CrashDamageSignal {};

// A speed factor put on every walker while money is thrown at a pedestal.
struct SpeedModeComponent {
    float Value = 0;
};

// On the crowd's entity: the slots on each side and the gathering points; the indices count the slots
// already given out on each side.
struct GirlsCrowd {
    std::vector<scene::TransformRef> LeftPositions;
    std::vector<scene::TransformRef> RightPositions;
    scene::TransformRef LeftWalkAroundPoint;
    scene::TransformRef RightWalkAroundPoint;
    int32_t LeftIndex = 0;
    int32_t RightIndex = 0;
};

} // namespace wh::game
