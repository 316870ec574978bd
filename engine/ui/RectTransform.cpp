/*
 * Resolves anchors, pivot and size into a local rectangle and position, and maps that rectangle to
 * world and screen corners. Layout remembers what it wrote, so the next pass can tell a moved
 * transform from an edited field. Corner queries use the rectangle of the last pass, so field
 * edits show there only after another one.
 */
#include "engine/ui/RectTransform.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

#include <algorithm>

namespace wh::ui {

void RectTransform::SetOffsetMin(Vector2 offset) {
    // With pivot 0.5, size 100 and position 0, moving the low edge from -50 to -70 gives size 120
    // and position -10, so the high edge stays at 50.
    const Vector2 change = offset - OffsetMin();
    SizeDelta -= change;
    AnchoredPosition += change * (Vector2(1, 1) - Pivot);
}

void RectTransform::SetOffsetMax(Vector2 offset) {
    const Vector2 change = offset - OffsetMax();
    SizeDelta += change;
    AnchoredPosition += change * Pivot;
}

void RectTransform::StretchToParent() {
    AnchorMin = {0, 0};
    AnchorMax = {1, 1};
    SizeDelta = {0, 0};
    AnchoredPosition = {0, 0};
}

void RectTransform::Layout(const Rect& parent) {
    const Vector2 anchorLow = parent.Min + AnchorMin * parent.Size();
    const Vector2 anchorHigh = parent.Min + AnchorMax * parent.Size();
    const Vector2 size = (anchorHigh - anchorLow) + SizeDelta;
    const Vector2 anchorRef = anchorLow + (anchorHigh - anchorLow) * Pivot;

    scene::Transform& t = GetTransform();
    const Vector3 local = t.LocalPosition();
    const Vector2 current(local.x, local.y);
    // The first pass has no earlier position to compare with, so there the field decides.
    const bool movedElsewhere = _laidOut && AnchoredPosition == _lastAnchored && current != _written;
    // Measured from the old reference point, so the move survives an anchor shift: moved to 430
    // from reference 400 gives 30, and a new reference of 500 places it at 530.
    if (movedElsewhere) AnchoredPosition = current - _lastAnchorRef;

    Vector2 wanted = anchorRef + AnchoredPosition;
    // Keep a position moved elsewhere bit for bit when the anchors did not move under it.
    if (movedElsewhere && anchorRef == _lastAnchorRef) wanted = current;
    if (wanted != current) t.SetLocalPosition({wanted.x, wanted.y, local.z});

    _rect = {-Pivot * size, (Vector2(1, 1) - Pivot) * size};
    _written = wanted;
    // Stored after any adoption above, or the next pass would take the adopted value for an edit
    // of the field.
    _lastAnchored = AnchoredPosition;
    _lastAnchorRef = anchorRef;
    _laidOut = true;
}

void CornersOf(const scene::Transform& transform, const Rect& r, Vector3 (&corners)[4]) {
    const Matrix4& m = transform.LocalToWorld();
    corners[0] = Vector3(m * Vector4(r.Min.x, r.Min.y, 0, 1));
    corners[1] = Vector3(m * Vector4(r.Min.x, r.Max.y, 0, 1));
    corners[2] = Vector3(m * Vector4(r.Max.x, r.Max.y, 0, 1));
    corners[3] = Vector3(m * Vector4(r.Max.x, r.Min.y, 0, 1));
}

void RectTransform::WorldCorners(Vector3 (&corners)[4]) const {
    CornersOf(GetTransform(), _rect, corners);
}

Rect RectTransform::ScreenRect() const {
    Vector3 c[4];
    WorldCorners(c);
    // Starts from a real corner, since a zero rectangle would pull the origin into the bounds.
    // Rotation can make any corner the extreme one, so all four are compared.
    Rect r{{c[0].x, c[0].y}, {c[0].x, c[0].y}};
    for (const Vector3& p : c) {
        r.Min = glm::min(r.Min, Vector2(p.x, p.y));
        r.Max = glm::max(r.Max, Vector2(p.x, p.y));
    }
    return r;
}

} // namespace wh::ui
