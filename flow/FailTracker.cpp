#include "flow/FailTracker.h"

#include "flow/StateFactory.h"
#include "game/core/RoundEndPoses.h"
#include "services/PlayHaptic.h"

namespace wh::flow {

void FailTracker::Run() {
    if (!_gameplay.IsEmpty() && _failed.IsEmpty()) _alreadyLoose = false;
    if (_alreadyLoose) return;

    for (int i : _loser) {
        game::Loser& loser = _loser.Get1(i);
        loser.Timer += _timeService->DeltaTime;
        // Every loser's timer advances, but the run fails once: two losers reaching the delay in one run
        // must not enter the failed state twice.
        if (loser.Timer >= _gameConfig->TimeBeforeFailedScreen && !_alreadyLoose) {
            StateFactory::CreateState<RoundFailedState>(*_world);
            _alreadyLoose = true;
        }
    }

    // A loss already on its way, or a round already decided, is not judged again.
    if (!_loser.IsEmpty() || !_failed.IsEmpty() || !_complited.IsEmpty()) return;
    if (!_levelDataHolder->AllowFailCheck || _levelDataHolder->CurrentHealth > 0) return;

    // Out of money after having lost some.
    services::PlayHaptic(haptics::HapticPattern::Failure);
    for (int i : _player) {
        _player.GetEntity(i).Get<game::Loser>();
        game::ShowRoundEnded(_player.Get1(i).Animator.Get());
    }
}

} // namespace wh::flow
