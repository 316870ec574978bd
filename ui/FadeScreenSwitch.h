// A timed switcher built on the engine's tweens: fades a canvas group in and scales a panel up to its
// full size (show), or fades it out and shrinks the panel to _hiddenScale (hide), over _transitionTime
// seconds (real time with _unscaledTime, so it also plays while the game is paused). A show starts from
// the hidden look, so showing the active screen again plays the whole fade again.
#pragma once

#include "engine/scene/Handle.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "ui/AScreenSwitcher.h"

namespace wh::uicore {

class FadeScreenSwitch : public AScreenSwitcher {
public:
    std::string_view TypeName() const override { return "FadeScreenSwitch"; }
    void Show(int current) override { Begin(true, current); }
    void Hide(int current) override { Begin(false, current); }
    // Kills the running tweens where they are.
    void StopChain() override;
    bool IsRunning() const { return _fade.IsActive(); }

    scene::Ref<ui::CanvasGroup> _group;
    scene::TransformRef _panel;
    float _transitionTime = 0.25f;
    float _hiddenScale = 0.9f;
    bool _unscaledTime = true;

private:
    void Begin(bool show, int current);
    void Finish(bool show);

    int _current = 0;    // run time
    tween::Tween _fade;  // run time: drives the group's alpha; its completion continues the chain
    tween::Tween _scale; // run time
};

} // namespace wh::uicore
