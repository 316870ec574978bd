// A counting whole number shown in a text label (the price on a pedestal): set at once, or counted one
// step at a time towards a new value by a timed routine. Its visual is hidden while the number is not
// positive.
#pragma once

#include "engine/core/Math.h"
#include "engine/routines/Routines.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Handle.h"
#include "engine/ui/Graphic.h"

#include <cstdint>
#include <string_view>

namespace wh::hud {

class Number : public scene::Behaviour {
public:
    // Bounds of the pause between two counting steps, in seconds.
    static constexpr float MinInterval = 0.016f;
    static constexpr float MaxInterval = 1.0f;

    std::string_view TypeName() const override { return "Number"; }

    // Stops any count; a number of 0 or less hides the visual, any other is shown at once after `prefix`.
    void UpdateNumber(int32_t number, std::string_view prefix);
    // The same, after setting the label's colour (also when the number hides the visual).
    void UpdateNumber(int32_t number, const wh::Color& textColor, std::string_view prefix);
    // Counts the display one step at a time towards `number` (plain digits), pausing time / distance still
    // to go of a count under way (clamped to MinInterval..MaxInterval; MaxInterval when idle) between steps.
    // A count under way first jumps to its target. A number of 0 or less only hides the visual; an
    // inactive object keeps its display.
    void UpdateNumberGradually(int32_t number, float time);

    int32_t CurrentNumber() const { return _currentNumber; }
    int32_t TargetNumber() const { return _targetNumber; }
    bool IsRunning() const { return _isRunning; }

    scene::ObjectRef Visual;
    scene::Ref<ui::TextLabel> Text;

private:
    // The pause between steps for a count of `time` seconds over the distance the display still has to go.
    float IntervalFor(float time) const;
    void StopCounting();
    // One step of the counting routine: towards _targetNumber by one, or the end of the count.
    routines::Wait CountStep();
    void ShowDigits(int32_t value, std::string_view prefix);

    int32_t _currentNumber = 0;
    int32_t _targetNumber = 0;
    float _waitInterval = MaxInterval;
    bool _isRunning = false;
    routines::Routine _counting;
};

} // namespace wh::hud
