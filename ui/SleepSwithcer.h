// A timed switcher that only waits: _sleepTime seconds of real time (with _unscaledTime, so it also runs
// while the game's time scale is 0) or of scaled game time.
#pragma once

#include "ui/ATimedSwitcher.h"

namespace wh::uicore {

class SleepSwithcer : public ATimedSwitcher {
public:
    std::string_view TypeName() const override { return "SleepSwithcer"; }

    float _sleepTime = 0.5f;
    bool _unscaledTime = true;

protected:
    std::function<routines::Wait()> MakeRoutine(bool show) override;
};

} // namespace wh::uicore
