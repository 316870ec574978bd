// Canvases (the roots UI is drawn and hit-tested under), their scaler, and canvas groups.
#pragma once

#include "engine/core/Math.h"
#include "engine/ui/UiComponent.h"

#include <cstdint>

namespace wh::ui {

enum class RenderMode : uint8_t {
    ScreenSpaceOverlay, // drawn over the scene in pixels; the layout drives the root object's transform
    WorldSpace,         // placed in the world by its own transform (labels above characters)
};

// A canvas on an object below another canvas is nested: it lays out as a plain element inside its
// parent canvas and draws in hierarchy order there; disabling it hides its whole subtree.
// Root canvases draw in ascending SortOrder (equal orders in the order they were enabled).
class Canvas : public UiComponent {
public:
    UiKind Kind() const override { return UiKind::Canvas; }
    std::string_view TypeName() const override { return "Canvas"; }

    RenderMode Mode = RenderMode::ScreenSpaceOverlay;
    int32_t SortOrder = 0;

    // Canvas units to pixels for a root overlay canvas, as of the last layout pass; 1 otherwise.
    float ScaleFactor() const { return _scaleFactor; }
    bool IsRoot() const;

    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend class UiSystem;
    float _scaleFactor = 1;
    uint64_t _enableOrder = 0;
};

enum class ScaleMode : uint8_t {
    ConstantPixelSize,   // one canvas unit is ScaleFactor pixels
    ScaleWithScreenSize, // the canvas is ReferenceResolution scaled to the screen, see MatchWidthOrHeight
};

// Sets how many pixels one unit of a root overlay canvas on the same object covers.
class CanvasScaler : public UiComponent {
public:
    UiKind Kind() const override { return UiKind::CanvasScaler; }
    std::string_view TypeName() const override { return "CanvasScaler"; }

    ScaleMode Mode = ScaleMode::ConstantPixelSize;
    float ScaleFactor = 1;
    Vector2 ReferenceResolution{800, 600};
    // 0 scales with the width, 1 with the height, between them a blend in log space.
    float MatchWidthOrHeight = 0;

    // The scale factor for a screen of `pixels`.
    float Compute(Vector2 pixels) const;
};

// Fades and gates a subtree: alpha multiplies the colours below it; without Interactable, buttons and
// sliders below it ignore the pointer; without BlocksRaycasts, its graphics are not hit by the pointer.
class CanvasGroup : public UiComponent {
public:
    UiKind Kind() const override { return UiKind::CanvasGroup; }
    std::string_view TypeName() const override { return "CanvasGroup"; }

    float Alpha = 1;
    bool Interactable = true;
    bool BlocksRaycasts = true;
    bool IgnoreParentGroups = false;
};

// The pointer-hit tester of a canvas: while enabled, the graphics whose nearest canvas is this object's
// can be found under the pointer. Screen-overlay canvases only.
class GraphicRaycaster : public UiComponent {
public:
    UiKind Kind() const override { return UiKind::Raycaster; }
    std::string_view TypeName() const override { return "GraphicRaycaster"; }
};

// Keeps its object's rectangle on the platform's safe area (inside a screen-overlay canvas), on every
// layout pass, so it follows rotation and resizing. An axis not conformed keeps its own layout.
class SafeAreaFitter : public UiComponent {
public:
    UiKind Kind() const override { return UiKind::SafeAreaFitter; }
    std::string_view TypeName() const override { return "SafeAreaFitter"; }

    bool ConformX = true;
    bool ConformY = true;
};

// A pointer receiver that does nothing: put on a panel that must stop presses reaching what is below it.
class PointerBlocker : public UiComponent {
public:
    UiKind Kind() const override { return UiKind::Control; }
    std::string_view TypeName() const override { return "PointerBlocker"; }
    bool ReceivesPointer() const override { return true; }
};

// True when no canvas group on `object` or its ancestors forbids interaction.
bool GroupsAllowInteraction(const scene::SceneObject& object);

} // namespace wh::ui
