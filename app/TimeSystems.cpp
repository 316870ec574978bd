/*
 * Each Run overwrites its own TimeService fields, so _time must be injected first.
 */
#include "app/TimeSystems.h"

namespace wh::app {

void UnityTimeSystem::Run() {
    _time->Time = static_cast<float>(_clock->Time);
    _time->DeltaTime = _clock->DeltaTime;
}

void FixedTimeSystem::Run() {
    _time->FixedDeltaTime = _clock->FixedDeltaTime;
}

} // namespace wh::app
