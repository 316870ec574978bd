/*
 * Gives a switcher access to the chains and the lock of the screen passed to Init. While the
 * reference yields no screen, walking and locking do nothing and UiScreen returns null.
 */
#include "ui/AScreenSwitcher.h"

#include "ui/ECSUIScreen.h"

namespace wh::uicore {

void AScreenSwitcher::Init(ECSUIScreen& screen) {
    _uiScreen = &screen;
}

ECSUIScreen* AScreenSwitcher::UiScreen() const {
    return _uiScreen.Get();
}

void AScreenSwitcher::ShowNext(int current) {
    ECSUIScreen* screen = _uiScreen.Get();
    if (!screen) return;
    // Next gives null past the last position or for an empty slot, which ends the walk silently.
    if (AScreenSwitcher* next = screen->Next(screen->ShowSwitchersChain(), current)) next->Show(current + 1);
}

void AScreenSwitcher::HideNext(int current) {
    ECSUIScreen* screen = _uiScreen.Get();
    if (!screen) return;
    if (AScreenSwitcher* next = screen->Next(screen->HideSwitchersChain(), current)) next->Hide(current + 1);
}

void AScreenSwitcher::LockChain() {
    if (ECSUIScreen* screen = _uiScreen.Get()) screen->LockSwithcer(*this);
}

void AScreenSwitcher::UnlockChain() {
    if (ECSUIScreen* screen = _uiScreen.Get()) screen->UnlockSwithcer(false);
}

} // namespace wh::uicore
