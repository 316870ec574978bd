// Shows a path follower's progress on a screen: keeps this element's anchors at the follower's position
// along its path, from the left edge of the parent (0) to the right (1). The mini-game's arrow moves along
// a path of its own, and this marker draws it over the score bar.
#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/Handle.h"
#include "engine/spline/Spline.h"

namespace wh::hud {

class PathMarker : public scene::Behaviour {
public:
    std::string_view TypeName() const override { return "PathMarker"; }
    void OnLateFrame() override;

    scene::Ref<spline::SplineFollower> Follower;
};

} // namespace wh::hud
