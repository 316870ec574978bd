// A button: a pointer receiver that invokes OnClick when pressed and released on it while interactable.
#pragma once

#include "engine/core/Math.h"
#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiComponent.h"
#include "engine/ui/UiEvent.h"

#include <functional>
#include <vector>

namespace wh::ui {

enum class ButtonState : uint8_t { Normal, Pressed, Disabled };
enum class ButtonTransition : uint8_t { None, ColorTint };

class Button : public UiComponent, public input::IPointerUpReceiver {
public:
    UiKind Kind() const override { return UiKind::Control; }
    std::string_view TypeName() const override { return "Button"; }

    bool Interactable = true;
    // The graphic tinted by the press look (usually the button's own image).
    scene::Ref<Graphic> TargetGraphic;
    ButtonTransition Transition = ButtonTransition::ColorTint;
    wh::Color NormalColor{1, 1, 1, 1};
    wh::Color PressedColor{0.78f, 0.78f, 0.78f, 1};
    wh::Color DisabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    UiEvent OnClick;
    // Hooks for press looks beyond the tint (scale punches, sounds): called on every state change.
    std::vector<std::function<void(ButtonState)>> StateChanged;

    // Its own flag and every canvas group above it allow interaction.
    bool IsInteractable() const;
    bool IsPressed() const { return _pressed; }
    ButtonState State() const;
    // Clicks from code: invokes OnClick when interactable.
    void Click();

    bool ReceivesPointer() const override { return true; }
    void OnPointerDown(const scene::PointerEvent& e) override;
    void OnPointerUp(const scene::PointerEvent& e) override;
    void OnPointerClick(const scene::PointerEvent& e) override;
    void OnEnabled() override { Refresh(); }
    void OnDisabled() override;
    void OnLateFrame() override { Refresh(); }

private:
    void Refresh();
    bool _pressed = false;
    ButtonState _shown = ButtonState::Normal;
    bool _shownOnce = false;
};

enum class SliderDirection : uint8_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class RectTransform;

// A bar between MinValue and MaxValue; the fill rectangle's anchors follow the value. Set from code (the
// game's progress bars); it does not take pointer drags.
class Slider : public UiComponent {
public:
    UiKind Kind() const override { return UiKind::Control; }
    std::string_view TypeName() const override { return "Slider"; }

    float MinValue = 0;
    float MaxValue = 1;
    bool WholeNumbers = false;
    SliderDirection Direction = SliderDirection::LeftToRight;
    scene::Ref<RectTransform> FillRect;
    scene::Ref<RectTransform> HandleRect;
    // Called with the new value whenever SetValue changes it.
    std::vector<std::function<void(float)>> ValueChanged;

    float Value() const { return _value; }
    // Clamped to [MinValue, MaxValue] (rounded with WholeNumbers); NaN counts as MinValue.
    void SetValue(float value);
    // Sets the value without calling ValueChanged.
    void SetValueWithoutNotify(float value);
    // 0 at MinValue, 1 at MaxValue; 0 when the range is empty.
    float NormalizedValue() const;
    void SetNormalizedValue(float normalized);
    // Re-applies the value to the fill and handle (after MinValue, MaxValue or the references changed).
    void UpdateVisuals();

    void OnCreated() override;

    template <class Info> static void Reflect(Info& t) { t.Field("Value", &Slider::_value); }

private:
    float Clamp(float value) const;
    float _value = 0;
};

} // namespace wh::ui
