/*
 * Lets the player through a barrier or holds the walkers there, by wealth level. The run that sees
 * the entry opens or stops; runs in the standing state watch for a level of 0 or below.
 */
#include "game/roundend/RoundBarrierSystem.h"

#include "flow/StateFactory.h"
#include "game/core/RoundEndPoses.h"
#include "game/core/WealthLevel.h"
#include "ui/hud/MoneyCounter.h"

namespace wh::game::roundend {

int32_t RoundBarrierSystem::WealthLevel() const {
    // Worked out from the current health on each call, so a change while the player stands at the
    // barrier counts in the next run.
    return GetWealthLevel(_levelDataHolder->CurrentHealth, _levelDataHolder->HealthOnLevel, *_gameConfig);
}

void RoundBarrierSystem::Run() {
    if (!_stateEnterSignal.IsEmpty()) {
        if (WealthLevel() >= 1) {
            for (int i : _barrier)
                if (BarrierViewComponent* barrier = _barrier.Get1(i).ViewComponent.Get())
                    barrier->OpenBarrier();
            for (int i : _moneyCounter)
                if (hud::MoneyCounter* counter = _moneyCounter.Get1(i).Value.Get()) counter->ShowDiamonds();
            flow::StateFactory::CreateState<flow::GamePlayState>(*_world);
            return;
        }
        for (int i : _splineFollowers) {
            if (spline::SplineFollower* follower = _splineFollowers.Get1(i).Value.Get())
                follower->FollowSpeed = 0;
            // A follower need not be a player, so the pose is given only to entities that have a
            // PlayerView.
            const ecs::Entity walker = _splineFollowers.GetEntity(i);
            if (walker.Has<PlayerView>()) ShowRoundEnded(walker.Get<PlayerView>().Animator.Get());
        }
        for (int i : _girlFollowers) ShowAngry(_girlFollowers.Get1(i).Animator.Get());
        // The entry run ends here, so a Loser is added in a later run at the earliest.
        return;
    }
    if (!_failedState.IsEmpty() || _barrierState.IsEmpty() || WealthLevel() > 0) return;
    for (int i : _player) _player.GetEntity(i).Get<Loser>(); // an existing Loser keeps its timer
}

} // namespace wh::game::roundend
