/*
 * Translates the configured enum value into a state type and asks EnterStateOnce to enter it,
 * passing the button's screen for the guard to check.
 */
#include "ui/hud/StateTransitionButton.h"

#include "ui/hud/StateButtonGuard.h"

namespace wh::hud {

void StateTransitionButton::Do() {
    ecs::World* world = _world.Get();
    if (!world) return;
    // The state is a template argument, so a run-time value needs one case per enumerator.
    switch (_state) {
    case States::NextLevelState:
        EnterStateOnce<flow::NextLevelState>(*world, _screen);
        break;
    case States::GamePlayState:
        EnterStateOnce<flow::GamePlayState>(*world, _screen);
        break;
    case States::RoundCompletedState:
        EnterStateOnce<flow::RoundCompletedState>(*world, _screen);
        break;
    case States::RoundFailedState:
        EnterStateOnce<flow::RoundFailedState>(*world, _screen);
        break;
    case States::RestartRoundState:
        EnterStateOnce<flow::RestartRoundState>(*world, _screen);
        break;
    }
}

} // namespace wh::hud
