// The rectangle of a UI object inside its parent's rectangle: anchors, pivot, anchored position and size.
//
// Anchors are fractions of the parent's rectangle; AnchorMin == AnchorMax pins a point, a span stretches.
// The object's size is the anchors' span plus SizeDelta, and AnchoredPosition is where its pivot sits
// relative to the anchors' reference point (the anchors' span weighted by the pivot). OffsetMin and
// OffsetMax (edges relative to the anchors) are another view of the same two fields.
//
// The layout pass writes the pivot position into the object's local position. A local position moved by
// other code since the last pass (a tween, a screen transition) is kept: it becomes the new
// AnchoredPosition. When AnchoredPosition itself was written since the last pass, the field wins.
#pragma once

#include "engine/core/Math.h"
#include "engine/input/Input.h"
#include "engine/ui/UiComponent.h"

namespace wh::ui {

using Rect = input::Rect;

class RectTransform : public UiComponent {
public:
    UiKind Kind() const override { return UiKind::RectTransform; }
    std::string_view TypeName() const override { return "RectTransform"; }

    Vector2 AnchorMin{0.5f, 0.5f};
    Vector2 AnchorMax{0.5f, 0.5f};
    Vector2 Pivot{0.5f, 0.5f};
    Vector2 AnchoredPosition{0, 0};
    Vector2 SizeDelta{100, 100};

    Vector2 OffsetMin() const { return AnchoredPosition - SizeDelta * Pivot; }
    Vector2 OffsetMax() const { return AnchoredPosition + SizeDelta * (Vector2(1, 1) - Pivot); }
    // Move one edge, keeping the other where it is.
    void SetOffsetMin(Vector2 offset);
    void SetOffsetMax(Vector2 offset);
    // Anchors at the parent's corners and both offsets zero: the object covers its parent.
    void StretchToParent();

    // Results of the last layout pass (UiSystem::UpdateLayout).
    bool LaidOut() const { return _laidOut; }
    // In the object's own local space: the pivot is at the origin.
    const Rect& LocalRect() const { return _rect; }
    Vector2 Size() const { return _rect.Size(); }
    // Bottom-left, top-left, top-right, bottom-right, in world space (pixels for screen-overlay canvases).
    void WorldCorners(Vector3 (&corners)[4]) const;
    // The bounds of the world corners in x and y: for screen-overlay canvases, the rectangle in pixels.
    Rect ScreenRect() const;

    // Places the object in `parentRect` (the parent's local rectangle) and computes its own rectangle.
    void Layout(const Rect& parentRect);

private:
    friend class UiSystem;
    Rect _rect{{-50, -50}, {50, 50}};
    bool _laidOut = false;
    Vector2 _lastAnchored{0, 0};
    Vector2 _lastAnchorRef{0, 0};
    Vector2 _written{0, 0};
};

// The world corners of `local` (a rectangle in the local space of `transform`'s object).
void CornersOf(const scene::Transform& transform, const Rect& local, Vector3 (&corners)[4]);

} // namespace wh::ui
