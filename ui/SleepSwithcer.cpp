/*
 * The routine's first call takes the lock and returns the wait; the second, once the wait is over,
 * passes the chain on.
 */
#include "ui/SleepSwithcer.h"

namespace wh::uicore {

std::function<routines::Wait()> SleepSwithcer::MakeRoutine(bool show) {
    return [this, show, waited = false]() mutable {
        if (!waited) {
            waited = true;
            LockChain();
            return routines::Wait::For(_sleepTime, _unscaledTime);
        }
        Continue(show);
        return routines::Wait::Done();
    };
}

} // namespace wh::uicore
