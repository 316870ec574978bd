/*
 * Drives the loading screen through an animator and an optional slider. Show and Hide play their
 * states and keep _shown in step, while RecordProgress moves the slider only when _hasProgressView
 * is set.
 */
#include "levels/LevelLoadingView.h"

#include "engine/scene/SceneObject.h"

namespace wh::levels {

void AnimatedLevelLoadingView::Show() {
    Enable();
    // Enable has already run, so a repeated Show still resets the bar but does not restart the
    // animation.
    if (_shown) return;
    if (anim::Animator* a = _animator.Get()) a->Play(_showCode, 0, 0);
    _shown = true;
}

// The object stays active, as the hide state still has to play on it.
void AnimatedLevelLoadingView::Hide() {
    if (anim::Animator* a = _animator.Get()) a->Play(_hideCode, 0, 0);
    _shown = false;
}

void AnimatedLevelLoadingView::RecordProgress(float progress) {
    if (!_hasProgressView) return;
    if (ui::Slider* s = _progress.Get()) s->SetValue(progress);
}

void AnimatedLevelLoadingView::Enable() {
    Object().SetActive(true);
    if (!_hasProgressView) return;
    if (ui::Slider* s = _progress.Get()) s->SetValue(0);
}

void AnimatedLevelLoadingView::Disable() {
    Object().SetActive(false);
}

void AnimatedLevelLoadingView::Reflect(serial::TypeInfo<AnimatedLevelLoadingView>& t) {
    t.Field("_animator", &AnimatedLevelLoadingView::_animator)
        .Field("_progress", &AnimatedLevelLoadingView::_progress)
        .Field("_hasProgressView", &AnimatedLevelLoadingView::_hasProgressView)
        .Field("_showCode", &AnimatedLevelLoadingView::_showCode)
        .Field("_hideCode", &AnimatedLevelLoadingView::_hideCode)
        .Field("_shown", &AnimatedLevelLoadingView::_shown);
}

} // namespace wh::levels
