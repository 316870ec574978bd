/*
 * Copies the follower's position into both horizontal anchors after the frame's regular updates;
 * equal anchors pin the element to one point instead of stretching it.
 */
#include "ui/hud/PathMarker.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/RectTransform.h"

namespace wh::hud {

void PathMarker::OnLateFrame() {
    const spline::SplineFollower* follower = Follower.Get();
    ui::RectTransform* rect = Object().GetComponent<ui::RectTransform>();
    if (!follower || !rect) return;
    const float x = follower->CurrentPosition();
    rect->AnchorMin.x = x;
    rect->AnchorMax.x = x;
}

} // namespace wh::hud
