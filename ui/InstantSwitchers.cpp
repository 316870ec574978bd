/*
 * Each Show and Hide switches its target on or off and then passes the chain on with the same
 * index. None of them takes the screen's lock, since no work is left for a later frame.
 */
#include "ui/InstantSwitchers.h"

#include "engine/scene/SceneObject.h"

namespace wh::uicore {
namespace {

// A missing authored reference is a content error: the step is skipped, the chain goes on.
template <class R> void SetRefEnabled(const R& ref, bool enabled) {
    if (auto* behaviour = ref.Get()) behaviour->SetEnabled(enabled);
}

} // namespace

void ActiveSwitcher::Show(int current) {
    if (scene::SceneObject* o = _screen.Get()) o->SetActive(true);
    ShowNext(current);
}

void ActiveSwitcher::Hide(int current) {
    // Switched off before the chain goes on, so the later hide steps start with this object
    // already inactive.
    if (scene::SceneObject* o = _screen.Get()) o->SetActive(false);
    HideNext(current);
}

void CanvasSwitcher::Show(int current) {
    SetRefEnabled(_canvas, true);
    SetRefEnabled(_raycaster, true);
    ShowNext(current);
}

void CanvasSwitcher::Hide(int current) {
    SetRefEnabled(_canvas, false);
    SetRefEnabled(_raycaster, false);
    HideNext(current);
}

void RaycasterSwitcher::Show(int current) {
    SetRefEnabled(_raycaster, true);
    ShowNext(current);
}

void RaycasterSwitcher::Hide(int current) {
    SetRefEnabled(_raycaster, false);
    HideNext(current);
}

} // namespace wh::uicore
