// The walk a nurse or a walking obstacle patrols, and the turn it makes toward whoever touches it.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Handle.h"
#include "engine/tween/Tween.h"

namespace wh::game::hazards {

// Turn to the target (0.5 s), walk there in `timeToMove` seconds, turn to the start (0.5 s), walk back;
// linear walks, repeated forever from the first step.
tween::Sequence StartPatrol(scene::TransformRef person, const Vector3& start, const Vector3& target,
                            float timeToMove);

// Turns the person over 0.2 s toward `touchedBy` with its height set to 0.
void TurnToward(scene::TransformRef person, const Vector3& touchedBy);

} // namespace wh::game::hazards
