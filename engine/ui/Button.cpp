/*
 * Turns pointer events and interactability into button clicks and looks, and keeps a slider's
 * value in range with its rectangles following it. The button's handlers change the pressed flag
 * or fire the click, while Refresh compares the derived state with the last one shown and updates
 * the tint and hooks only on a difference. Slider setters pass through Clamp and end in
 * UpdateVisuals, which writes anchors for a later layout to turn into rectangles.
 */
#include "engine/ui/Button.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

#include <cmath>

namespace wh::ui {

// ---- Button -----------------------------------------------------------------------------------------------

bool Button::IsInteractable() const {
    return Interactable && GroupsAllowInteraction(Object());
}

ButtonState Button::State() const {
    // Disabled wins over a held press: the pressed flag stays set, so the look returns to Pressed
    // if interaction is allowed again before release.
    if (!IsInteractable()) return ButtonState::Disabled;
    return _pressed ? ButtonState::Pressed : ButtonState::Normal;
}

void Button::Click() {
    if (IsActiveAndEnabled() && IsInteractable()) OnClick.Invoke();
}

void Button::OnPointerDown(const scene::PointerEvent&) {
    if (!IsInteractable()) return;
    _pressed = true;
    Refresh();
}

void Button::OnPointerUp(const scene::PointerEvent&) {
    _pressed = false;
    Refresh();
}

void Button::OnPointerClick(const scene::PointerEvent&) {
    if (IsInteractable()) OnClick.Invoke();
}

void Button::OnDisabled() {
    _pressed = false;
    if (Graphic* g = TargetGraphic.Get(); g && Transition == ButtonTransition::ColorTint)
        g->Tint = {1, 1, 1, 1};
    // Forgetting the shown state makes the next Refresh reapply the tint and call the hooks, even
    // if the state is the same as before.
    _shownOnce = false;
}

void Button::Refresh() {
    const ButtonState state = State();
    // Refresh also runs every late frame to catch changes no event reports, such as a canvas group
    // switching off, so unchanged states must stop here.
    if (_shownOnce && state == _shown) return;
    _shown = state;
    _shownOnce = true;
    if (Graphic* g = TargetGraphic.Get(); g && Transition == ButtonTransition::ColorTint)
        g->Tint = state == ButtonState::Pressed    ? PressedColor
                  : state == ButtonState::Disabled ? DisabledColor
                                                   : NormalColor;
    for (size_t i = 0; i < StateChanged.size(); ++i)
        if (StateChanged[i]) StateChanged[i](state);
}

// ---- Slider -----------------------------------------------------------------------------------------------

float Slider::Clamp(float value) const {
    // MinValue may be the larger one, and std::clamp needs its bounds in order.
    const float low = std::min(MinValue, MaxValue);
    const float high = std::max(MinValue, MaxValue);
    if (std::isnan(value)) value = low;
    value = std::clamp(value, low, high);
    if (WholeNumbers) value = std::round(value);
    return value;
}

void Slider::SetValue(float value) {
    const float v = Clamp(value);
    // An unchanged value still updates the rectangles, because the range or the references may
    // have changed, but calls no hooks.
    if (v == _value) {
        UpdateVisuals();
        return;
    }
    _value = v;
    UpdateVisuals();
    for (size_t i = 0; i < ValueChanged.size(); ++i)
        if (ValueChanged[i]) ValueChanged[i](_value);
}

void Slider::SetValueWithoutNotify(float value) {
    _value = Clamp(value);
    UpdateVisuals();
}

float Slider::NormalizedValue() const {
    if (MaxValue == MinValue) return 0;
    // Also holds for a reversed range: from 10 to 0, the value 7.5 gives -2.5 / -10 = 0.25.
    return math::Clamp01((_value - MinValue) / (MaxValue - MinValue));
}

void Slider::SetNormalizedValue(float normalized) {
    SetValue(math::Lerp(MinValue, MaxValue, math::Clamp01(std::isnan(normalized) ? 0.0f : normalized)));
}

void Slider::UpdateVisuals() {
    const float n = NormalizedValue();
    const bool horizontal =
        Direction == SliderDirection::LeftToRight || Direction == SliderDirection::RightToLeft;
    const bool reversed =
        Direction == SliderDirection::RightToLeft || Direction == SliderDirection::TopToBottom;
    const int axis = horizontal ? 0 : 1;
    if (RectTransform* fill = FillRect.Get()) {
        // The fill spans its parent on the other axis. At n = 0.25, left to right covers 0 to 0.25
        // and right to left covers 0.75 to 1.
        Vector2 low{0, 0}, high{1, 1};
        if (reversed)
            low[axis] = 1 - n;
        else
            high[axis] = n;
        fill->AnchorMin = low;
        fill->AnchorMax = high;
    }
    if (RectTransform* handle = HandleRect.Get()) {
        Vector2 low{0, 0}, high{1, 1};
        low[axis] = high[axis] = reversed ? 1 - n : n;
        handle->AnchorMin = low;
        handle->AnchorMax = high;
    }
}

void Slider::OnCreated() {
    // Values read from a file may lie outside the range; bring them in quietly.
    _value = Clamp(_value);
    UpdateVisuals();
}

} // namespace wh::ui
