// Frame and physics-step time, advanced by the engine's frame loop.
#pragma once

#include <cstdint>

namespace wh {

struct Clock {
    double Time = 0;              // scaled seconds since start, at the start of the current frame
    float DeltaTime = 0;          // scaled duration of the previous frame
    float UnscaledDeltaTime = 0;  // the same, before the time scale
    double RealTime = 0;          // wall-clock seconds run, pauses excluded; never scaled or capped
    float FixedDeltaTime = 0.02f; // duration of one physics step
    double FixedTime = 0;         // scaled seconds of simulated physics
    float TimeScale = 1;
    float MaxDeltaTime = 1.0f / 3.0f;
    uint64_t FrameCount = 0;
    bool InPhysicsStep = false;

    // The delta that time-driven code should use right now: the step inside a physics step.
    float CurrentDelta() const { return InPhysicsStep ? FixedDeltaTime : DeltaTime; }
};

} // namespace wh
