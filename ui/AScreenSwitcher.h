// Base of every transition step of a screen's show and hide chains.
//
// A chain is walked by position: the screen calls Show(0) or Hide(0) on the first switcher; each switcher
// does its work and then calls ShowNext(current) or HideNext(current), which calls the switcher at
// current + 1 of the show chain (ShowNext) or of the hide chain (HideNext). Instant switchers therefore
// run one after another in one call; a timed one continues the chain when its routine ends. A timed
// switcher takes the screen's lock (LockChain) as it starts, which stops the routine of the switcher that
// held it, and gives it back (UnlockChain) just before it continues the chain.
#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/Handle.h"

namespace wh::uicore {

class ECSUIScreen;

class AScreenSwitcher : public scene::Behaviour {
public:
    virtual void Init(ECSUIScreen& screen);
    // Stops a running routine of this switcher; instant switchers have none.
    virtual void StopChain() {}
    // A pass-through step by default.
    virtual void Show(int current) { ShowNext(current); }
    virtual void Hide(int current) { HideNext(current); }
    virtual void ShowNext(int current);
    virtual void HideNext(int current);

    // Show(0) and Hide(0), for authored events (registered as "Show" and "Hide").
    void ShowFromStart() { Show(0); }
    void HideFromStart() { Hide(0); }

    void LockChain();
    void UnlockChain();

    ECSUIScreen* UiScreen() const;

protected:
    scene::Ref<ECSUIScreen> _uiScreen; // run time: set by Init
};

} // namespace wh::uicore
