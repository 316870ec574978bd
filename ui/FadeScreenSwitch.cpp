/*
 * Begin runs both directions: it cancels tweens still running, takes the chain's lock, sets the
 * hidden look on a show, then starts one tween for the scale and one for the alpha. The alpha
 * tween's completion calls Finish, which gives the lock back and passes the chain on from the
 * index kept in _current.
 */
#include "ui/FadeScreenSwitch.h"

#include "engine/core/Engine.h"
#include "engine/scene/Transform.h"

namespace wh::uicore {

void FadeScreenSwitch::StopChain() {
    _fade.Kill();
    _scale.Kill();
}

void FadeScreenSwitch::Begin(bool show, int current) {
    _current = current;
    StopChain();
    LockChain();
    ui::CanvasGroup* group = _group.Get();
    scene::Transform* panel = _panel.Get();
    const float alphaTo = show ? 1.0f : 0.0f;
    const float scaleTo = show ? 1.0f : _hiddenScale;
    // A hide sets no start look, so it fades from whatever alpha a cut-off show left, for example
    // from 0.4 down to 0.
    if (show) {
        if (group) group->Alpha = 0;
        if (panel) panel->SetLocalScale(Vector3(_hiddenScale));
    }
    if (_transitionTime <= 0) {
        if (group) group->Alpha = alphaTo;
        if (panel) panel->SetLocalScale(Vector3(scaleTo));
        Finish(show);
        return;
    }
    auto& tweens = Engine::CurrentService<tween::TweenManager>();
    if (panel) _scale = tweens.Scale(_panel, scaleTo, _transitionTime).SetUnscaled(_unscaledTime);
    // The fade runs even without a group, as the clock of the step.
    scene::Ref<ui::CanvasGroup> target = _group;
    _fade = tweens
                .Float([target] { return target.Get() ? target.Get()->Alpha : 0.0f; },
                       [target](float a) {
                           if (ui::CanvasGroup* g = target.Get()) g->Alpha = a;
                       },
                       alphaTo, _transitionTime)
                .SetUnscaled(_unscaledTime)
                .SetLink(&Object())
                .OnComplete([this, show] { Finish(show); });
}

void FadeScreenSwitch::Finish(bool show) {
    // Unlocked first: the next step may take the lock within the call below, and unlocking
    // afterwards would undo that.
    UnlockChain();
    if (show)
        ShowNext(_current);
    else
        HideNext(_current);
}

} // namespace wh::uicore
