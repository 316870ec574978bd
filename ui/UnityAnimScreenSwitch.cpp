/*
 * The routine takes three calls, counted by stage: lock and play from the start, jump to the final
 * pose, then disable the animator and pass the chain on. The count lives in the closure, so each
 * new routine begins at 0.
 */
#include "ui/UnityAnimScreenSwitch.h"

namespace wh::uicore {

void UnityAnimScreenSwitch::Hide(int current) {
    if (_hideAnim) {
        ATimedSwitcher::Hide(current);
        return;
    }
    // No lock and no animation: the hide chain goes on in this call.
    _current = current;
    HideNext(_current);
}

void UnityAnimScreenSwitch::StopChain() {
    ATimedSwitcher::StopChain();
    if (anim::Animator* a = _anim.Get()) a->SetEnabled(false);
}

std::function<routines::Wait()> UnityAnimScreenSwitch::MakeRoutine(bool show) {
    return [this, show, stage = 0]() mutable {
        anim::Animator* a = _anim.Get();
        const std::string& state = show ? _showAnimKeyword : _hideAnimKeyword;
        switch (stage++) {
        case 0: {
            LockChain();
            // Without an animator the wait still runs, in scaled time.
            const bool realTime = a && a->UpdateMode == anim::AnimatorUpdateMode::UnscaledTime;
            if (a) {
                a->SetEnabled(true);
                a->Play(state, 0, 0);
            }
            return routines::Wait::For(show ? _animTime : _hideTime, realTime);
        }
        case 1:
            // Normalised time 1 is the end of the state; the frame that follows lets the animator
            // apply that pose before it is disabled.
            if (a) a->Play(state, 0, 1);
            return routines::Wait::Frame();
        default:
            if (a) a->SetEnabled(false);
            Continue(show);
            return routines::Wait::Done();
        }
    };
}

} // namespace wh::uicore
