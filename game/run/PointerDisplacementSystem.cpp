#include "game/run/PointerDisplacementSystem.h"
#include "engine/core/Engine.h"

#include "engine/input/Input.h"

#include <cmath>

namespace wh::game::run {
namespace {

// Until the platform reports a screen size a dimension is 0; the fraction is then 0, not a NaN that
// would reach the steering.
float Fraction(float pixels, float screen) {
    return screen > 0 ? pixels / screen : 0.0f;
}

} // namespace

void PointerDisplacementSystem::Run() {
    if (!Engine::FindCurrentService<input::Input>()) return;
    const input::Input& input = Engine::CurrentService<input::Input>();
    const float x = Fraction(input.PointerPosition().x, input.ScreenSize().x);
    const float y = Fraction(input.PointerPosition().y, input.ScreenSize().y);

    if (!_tapDown.IsEmpty()) {
        prevX = downX = x;
        prevY = downY = y;
    }

    if (!_hold.IsEmpty()) {
        for (int i : _hold) {
            OnScreenHold& hold = _hold.Get1(i);
            hold.XDisplacement = x - prevX;
            hold.YDisplacement = y - prevY;
            // The distance from the press point, summed over the axes, not the path walked since.
            const float distance = std::abs(downX - (prevX + hold.XDisplacement)) +
                                   std::abs(downY - (prevY + hold.YDisplacement));
            if (!hold.DragStarted && distance > _minToDrag) {
                hold.DragStarted = true;
                _hold.GetEntity(i).Get<OnDragStarted>();
            }
        }
        prevX = x;
        prevY = y;
    }

    if (!_tapUp.IsEmpty()) {
        prevX = x;
        prevY = y;
    }
}

} // namespace wh::game::run
