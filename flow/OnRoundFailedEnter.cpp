/*
 * Acts only in a run with a newly entered failed state, and stops walkers through their spline
 * followers before asking for the screen.
 */
#include "flow/OnRoundFailedEnter.h"

#include "flow/ScreenRequest.h"
#include "game/core/RoundEndPoses.h"
#include "game/core/SharedComponents.h"

namespace wh::flow {

void OnRoundFailedEnter::Run() {
    if (_signal.IsEmpty()) return;
    for (int i : _splineFollowers) {
        // The reference may hold no follower; its entity is still checked for the player's pose.
        if (spline::SplineFollower* follower = _splineFollowers.Get1(i).Value.Get())
            follower->FollowSpeed = 0;
        const ecs::Entity walker = _splineFollowers.GetEntity(i);
        if (walker.Has<game::PlayerView>())
            game::ShowRoundEnded(walker.Get<game::PlayerView>().Animator.Get());
    }
    for (int i : _girlFollowers) game::ShowAngry(_girlFollowers.Get1(i).Animator.Get());
    RequestScreen(*_world, MainLayerId, RoundFailedScreenId);
}

} // namespace wh::flow
