#include "game/run/PressToPlaySystem.h"

#include "flow/StateFactory.h"

namespace wh::game::run {

void PressToPlaySystem::Run() {
    if (!_nextLevelEntered.IsEmpty()) _levelWaiting = false; // a new level is on its way
    // An older play state may still stand beside NextLevelState after a restart; the press replaces it.
    if (!_spawned.IsEmpty() && !_nextLevel.IsEmpty()) _levelWaiting = true;
    if (!_levelWaiting || _presses.IsEmpty()) return;
    _levelWaiting = false;
    flow::StateFactory::CreateState<flow::GamePlayState>(*_world);
}

} // namespace wh::game::run
