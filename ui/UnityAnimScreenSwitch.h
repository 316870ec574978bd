// A timed switcher that plays an animator state: the show state for _animTime seconds (show), the hide
// state for _hideTime seconds (hide, only with _hideAnim; without it hiding passes straight on), then the
// state's final pose for one frame, then disables the animator. Waits in real time when the animator
// updates in unscaled time.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/scene/Handle.h"
#include "ui/ATimedSwitcher.h"

#include <string>

namespace wh::uicore {

class UnityAnimScreenSwitch : public ATimedSwitcher {
public:
    std::string_view TypeName() const override { return "UnityAnimScreenSwitch"; }
    void Hide(int current) override;
    // Stops the routine, then disables the animator.
    void StopChain() override;

    scene::Ref<anim::Animator> _anim;
    std::string _showAnimKeyword;
    std::string _hideAnimKeyword;
    float _animTime = 0;
    float _hideTime = 0;
    bool _hideAnim = false;

protected:
    std::function<routines::Wait()> MakeRoutine(bool show) override;
};

} // namespace wh::uicore
