// The UI module's public face: canvases, rect transforms, images, text labels, buttons, sliders,
// pointer-hit testers, the safe-area fitter and canvas groups, and the service that lays them out.
//
// Set-up: input::Input::Install(engine), then ui::UiSystem::Install(engine); ui::RegisterTypes(registry)
// with the other modules' types. Every UI object carries a RectTransform under a Canvas.
#pragma once

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiEvent.h"
#include "engine/ui/UiSystem.h"

namespace wh::serial {
class Registry;
}

namespace wh::ui {

// Registers every UI behaviour, record and enum: RectTransform, Canvas, CanvasScaler, CanvasGroup,
// GraphicRaycaster, SafeAreaFitter, PointerBlocker, Image, TextLabel, Button, Slider; the records
// UiEvent and PersistentCall; the enums RenderMode, ScaleMode, TextAlignment, ButtonTransition,
// SliderDirection.
void RegisterTypes(serial::Registry& registry);

} // namespace wh::ui
