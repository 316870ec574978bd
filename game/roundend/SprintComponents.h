// The records of the finish sprint race: a competitor's race state, the sprint button's click and the
// race's outcome as the run report reads it.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/scene/Handle.h"
#include "ui/hud/SprintButtonClickSignal.h"

#include <cstdint>

namespace wh::game::roundend {

// On each competitor's entity (next to its UnityView), filled from its CompetitorViewComponent.
struct Competitor {
    scene::Ref<anim::Animator> Animator;
    float CompetitorTimeToMaxSpeed = 0;
    scene::TransformRef StartPoint;
    scene::TransformRef FinishPoint;
    float MaxSpeed = 0;
    float DistanceTraveled = 0;
    bool FinishedSprint = false; // finished, or picked for a pedestal place once the race is decided
    int32_t Place = 0;           // finishing order from 1, written when the competitor crosses the line
};

// One tap on the HUD's sprint button.
using SprintButtonClickSignal = hud::SprintButtonClickSignal;

// Put on the player's entity when the race is decided.
struct SprintRaceResult {
    int32_t Place = 0; // the player's finishing place from 1; 0 when three competitors came in first
    bool PlayerWon = false;
};

} // namespace wh::game::roundend
