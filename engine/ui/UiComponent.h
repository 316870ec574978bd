// Base of the UI behaviours: lets the layout pass sort an object's components in one walk.
#pragma once

#include "engine/scene/Behaviour.h"

#include <cstdint>

namespace wh::ui {

enum class UiKind : uint8_t {
    RectTransform,
    Canvas,
    CanvasScaler,
    CanvasGroup,
    Graphic,
    Raycaster,
    SafeAreaFitter,
    Control, // buttons, sliders, blockers: no part in layout
};

class UiComponent : public scene::Behaviour {
public:
    UiComponent() : scene::Behaviour(Family::Ui) {}
    virtual UiKind Kind() const = 0;
};

} // namespace wh::ui
