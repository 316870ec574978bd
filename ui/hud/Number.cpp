/*
 * Shows a number either at once or by counting towards it. UpdateNumber cancels a running count
 * and sets the current and target numbers together; UpdateNumberGradually sets only the target and
 * starts a routine whose CountStep moves the current number by one per pause. _isRunning is true
 * from the start of that routine until CountStep finds the target reached or StopCounting ends it.
 */
#include "ui/hud/Number.h"

#include "engine/core/Engine.h"
#include "engine/scene/SceneObject.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace wh::hud {

void Number::UpdateNumber(int32_t number, std::string_view prefix) {
    // Comes first so that a count under way cannot overwrite the new text or go on behind a hidden
    // visual.
    StopCounting();
    scene::SceneObject* visual = Visual.Get();
    if (number <= 0) {
        if (visual) visual->SetActive(false);
        return;
    }
    if (visual) visual->SetActive(true);
    _currentNumber = number;
    _targetNumber = number;
    ShowDigits(number, prefix);
}

void Number::UpdateNumber(int32_t number, const wh::Color& textColor, std::string_view prefix) {
    if (ui::TextLabel* text = Text.Get()) text->Color = textColor;
    UpdateNumber(number, prefix);
}

void Number::UpdateNumberGradually(int32_t number, float time) {
    if (number <= 0) {
        // A count under way goes on: only the visual goes.
        if (scene::SceneObject* visual = Visual.Get()) visual->SetActive(false);
        return;
    }
    // Measured before the jump below, which would bring the distance to 0. For a count at 14
    // heading for 20 and a time of 3, the pause is 3 / 6 = 0.5 s.
    _waitInterval = IntervalFor(time);
    if (_isRunning) {
        StopCounting();
        _currentNumber = _targetNumber;
        ShowDigits(_currentNumber, {});
    }
    // A count under way has already jumped to its old target here; when this returns, the new
    // number is not stored.
    if (!Object().ActiveInHierarchy() || !Engine::HasCurrent()) return;
    auto* runner = Engine::FindCurrentService<routines::RoutineRunner>();
    if (!runner) return;
    _isRunning = true;
    _targetNumber = number;
    _counting = runner->Start(*this, [this] { return CountStep(); });
}

float Number::IntervalFor(float time) const {
    // Converting before subtracting keeps two far-apart integers from overflowing.
    const float distance = static_cast<float>(_currentNumber) - static_cast<float>(_targetNumber);
    // An idle display has no distance left: the quotient is infinite and the pause its upper bound.
    if (distance == 0) return MaxInterval;
    // The distance is negative when counting up, so the sign is dropped before clamping.
    return std::clamp(std::fabs(time / distance), MinInterval, MaxInterval);
}

void Number::StopCounting() {
    if (Engine::HasCurrent())
        if (auto* runner = Engine::FindCurrentService<routines::RoutineRunner>()) runner->StopAll(*this);
    _counting = {};
    _isRunning = false;
}

routines::Wait Number::CountStep() {
    // The end is noticed one call after the last change: from 3 to 5 the calls show 4, then 5, and
    // the third finishes. _isRunning therefore stays true for one more pause.
    if (_currentNumber == _targetNumber) {
        ShowDigits(_targetNumber, {});
        _isRunning = false;
        return routines::Wait::Done();
    }
    _currentNumber += _currentNumber < _targetNumber ? 1 : -1;
    ShowDigits(_currentNumber, {});
    return routines::Wait::ForSeconds(_waitInterval);
}

void Number::ShowDigits(int32_t value, std::string_view prefix) {
    ui::TextLabel* text = Text.Get();
    if (!text) return;
    // Short enough for the string's own buffer: rewriting the label allocates nothing.
    char digits[16];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    text->Text.assign(prefix);
    text->Text.append(digits, written.ptr);
}

} // namespace wh::hud
