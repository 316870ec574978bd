#include "game/run/TapTrackerSystem.h"
#include "engine/core/Engine.h"

#include "engine/input/Input.h"

namespace wh::game::run {

void TapTrackerSystem::Run() {
    // A program without the input module has no pointer to track.
    if (!Engine::FindCurrentService<input::Input>()) return;
    const input::Input& input = Engine::CurrentService<input::Input>();
    const Vector2 pointer = input.PointerPosition();
    const Vector3 clickPosition(pointer.x, pointer.y, 0);

    // The release recorded last run is confirmed now, so a click is reported one frame after the release.
    for (int i : _tapUp) {
        _tapUp.GetEntity(i).Del<OnScreenTapUp>();
        if (Elapsed() < _clickCheckTime)
            _world->NewEntity().Get<OnScreenClick>().ScreenClickPos = clickPosition;
    }

    if (input.PointerWentUp() && _tapUp.IsEmpty()) _world->NewEntity().Get<OnScreenTapUp>();

    if (input.PointerWentDown() && _tapDown.IsEmpty()) {
        _world->NewEntity().Get<OnScreenTapDown>();
        tapStartTime = _time->Time;
    } else if (!_tapDown.IsEmpty()) {
        // A press right after the previous one, while its record still stands, is not a new press.
        for (int i : _tapDown) _tapDown.GetEntity(i).Del<OnScreenTapDown>();
    }

    if (input.PointerHeld()) {
        if (_hold.IsEmpty()) _world->NewEntity().Get<OnScreenHold>();
        return;
    }

    for (int i : _hold) {
        if (!_hold.Get1(i).DragStarted && Elapsed() > _clickCheckTime)
            _world->NewEntity().Get<OnScreenLongClick>().ScreenClickPos = clickPosition;
        _hold.GetEntity(i).Destroy();
    }
}

} // namespace wh::game::run
