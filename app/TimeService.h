// The shared time record of one world, written only by the two time systems.
#pragma once

namespace wh::app {

struct TimeService {
    float Time = 0;           // engine time at the start of the current frame, seconds
    float DeltaTime = 0;      // duration of the previous frame
    float FixedDeltaTime = 0; // duration of one physics step
};

} // namespace wh::app
