#include "ui/ATimedSwitcher.h"

#include "engine/core/Engine.h"

namespace wh::uicore {

void ATimedSwitcher::Begin(bool show, int current) {
    _current = current;
    // A direction started while the other still runs replaces it (a screen whose only chain is its show
    // chain hides through the same switcher).
    _enumerator.Stop();
    _enumerator = Engine::CurrentService<routines::RoutineRunner>().Start(*this, MakeRoutine(show));
}

void ATimedSwitcher::Continue(bool show) {
    UnlockChain();
    if (show)
        ShowNext(_current);
    else
        HideNext(_current);
}

} // namespace wh::uicore
