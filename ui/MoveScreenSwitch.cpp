/*
 * Builds the routine of the move, which is called once per frame. The first call takes the lock
 * and records the start time and position; each call then works out the position from the time
 * elapsed, and the last one passes the chain on.
 */
#include "ui/MoveScreenSwitch.h"

#include "engine/core/Engine.h"
#include "engine/scene/Transform.h"

#include <algorithm>

namespace wh::uicore {

std::function<routines::Wait()> MoveScreenSwitch::MakeRoutine(bool show) {
    return [this, show, started = false, start = 0.0, from = Vector3{0, 0, 0}]() mutable {
        const Clock& clock = Engine::Current().Time();
        scene::Transform* moved = _screenTransform.Get();
        if (!started) {
            started = true;
            LockChain();
            start = clock.Time;
            if (scene::Transform* origin = (show ? _hidepoint : _showPoint).Get())
                from = origin->Position();
            else if (moved)
                from = moved->Position();
        }
        const float elapsed = static_cast<float>(clock.Time - start);
        scene::Transform* target = (show ? _showPoint : _hidepoint).Get();
        const Vector3 to = target ? target->Position() : from;
        // A time of 0 fails this test on the first call, so the division below never sees it.
        if (elapsed < _transitionTime) {
            const float t = std::clamp(elapsed / _transitionTime, 0.0f, 1.0f);
            // With a time of 2 and 0.5 seconds elapsed, t is 0.25: a quarter of the way.
            if (moved) moved->SetPosition(from + (to - from) * t);
            return routines::Wait::Frame();
        }
        if (moved) moved->SetPosition(to);
        Continue(show);
        return routines::Wait::Done();
    };
}

} // namespace wh::uicore
