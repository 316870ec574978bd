// Base of the switchers whose step takes time: the step runs as a routine of the engine's routine runner,
// takes the screen's lock as it starts and gives it back just before it continues the chain.
#pragma once

#include "engine/routines/Routines.h"
#include "ui/AScreenSwitcher.h"

#include <functional>

namespace wh::uicore {

class ATimedSwitcher : public AScreenSwitcher {
public:
    void Show(int current) override { Begin(true, current); }
    void Hide(int current) override { Begin(false, current); }
    void StopChain() override { _enumerator.Stop(); }
    bool IsRunning() const { return _enumerator.IsRunning(); }

protected:
    // The routine of one direction; it runs once at once and then after each wait it returns.
    virtual std::function<routines::Wait()> MakeRoutine(bool show) = 0;
    // Gives the lock back and continues the chain in the routine's direction.
    void Continue(bool show);

    int _current = 0;              // run time: the position in the chain being walked
    routines::Routine _enumerator; // run time: the running routine

private:
    void Begin(bool show, int current);
};

} // namespace wh::uicore
