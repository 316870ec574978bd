// A timed switcher that moves a screen's transform from its hide point to its show point (show) or back
// (hide), linearly over _transitionTime seconds of scaled game time. The target is read anew every frame,
// so a moving point is followed; with a time of 0 or less the move ends, and the chain goes on, at once.
#pragma once

#include "engine/scene/Handle.h"
#include "ui/ATimedSwitcher.h"

namespace wh::uicore {

class MoveScreenSwitch : public ATimedSwitcher {
public:
    std::string_view TypeName() const override { return "MoveScreenSwitch"; }

    scene::TransformRef _hidepoint;
    scene::TransformRef _showPoint;
    scene::TransformRef _screenTransform;
    float _transitionTime = 1;

protected:
    std::function<routines::Wait()> MakeRoutine(bool show) override;
};

} // namespace wh::uicore
