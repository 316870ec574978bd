// A button on a screen that enters the state it names when clicked (Next, Try again). Pressed twice in one
// frame, or again once its screen began to hide, it enters the state once (StateButtonGuard.h).
#pragma once

#include "ui/WordEventButton.h"

#include <cstdint>

namespace wh::hud {

class StateTransitionButton : public uicore::WordEventButton {
public:
    enum class States : int32_t {
        NextLevelState = 0,
        GamePlayState = 1,
        RoundCompletedState = 2,
        RoundFailedState = 3,
        RestartRoundState = 4,
    };

    std::string_view TypeName() const override { return "StateTransitionButton"; }
    // Enters the state named by _state; a value outside the list does nothing.
    void Do() override;

    States _state = States::NextLevelState;
};

} // namespace wh::hud
