/*
 * Sets the forward speed of the spline followers, one speed shared by the player and the crowd. On
 * entering play, StartWalking puts them on the road; after that Run rewrites speed and walk
 * animation each frame, using the stage that Stage reads from the first player.
 */
#include "game/run/MoveForwardSystem.h"

#include "engine/core/Log.h"
#include "engine/spline/Spline.h"
#include "game/core/WealthLevel.h"

namespace wh::game::run {

void MoveForwardSystem::Run() {
    if (_play.IsEmpty()) return;
    const bool playBegins = !_playEntered.IsEmpty();
    if (playBegins) _unchosenStageReported = false;

    const float speed = _config->ForwardMoveSpeed * WealthFactor(_config->ForwardSpeedMults, Stage());
    // Has to come before the loop below, which sets speed and animation back to a stop if someone
    // has already lost.
    if (playBegins) StartWalking(speed);

    const bool stopped = !_losers.IsEmpty() || !_injections.IsEmpty();
    for (int i : _walkers) {
        const ecs::Entity walker = _walkers.GetEntity(i);
        if (walker.Has<PlayerView>())
            if (anim::Animator* animator = walker.Get<PlayerView>().Animator.Get())
                animator->SetBool(_walk, !stopped);
        // Follow stays true during a stop, so after an injection ends the walkers go on from where
        // they stand without being attached again.
        if (spline::SplineFollower* follower = _walkers.Get1(i).Value.Get())
            follower->FollowSpeed = stopped ? 0 : speed;
    }
}

int32_t MoveForwardSystem::Stage() {
    if (_players.IsEmpty()) return 0;
    const int32_t appearance = _players.Get1(0).CurrentAppearance;
    if (appearance < 0 && !_unchosenStageReported) {
        _unchosenStageReported = true;
        Log::Warning(Format("MoveForwardSystem: the player has no appearance yet (%d); the speeds of stage 0 "
                            "are used",
                            appearance));
    }
    return appearance; // WealthFactor reads a stage not chosen yet as stage 0
}

// With more than one road every walker ends on the last one.
void MoveForwardSystem::StartWalking(float speed) {
    // Runs only as play begins, so a walker needs its SplineFollowerRef by then to be put on the
    // road.
    for (int r : _roads) {
        spline::SplinePath* road = _roads.Get1(r).Spline.Get();
        if (!road) continue; // a road whose path is gone cannot be walked
        for (int i : _walkers) {
            const ecs::Entity walker = _walkers.GetEntity(i);
            spline::SplineFollower* follower = _walkers.Get1(i).Value.Get();
            if (!follower) continue;
            follower->SetSpline(road);
            follower->Follow = true;
            follower->FollowSpeed = speed;
            if (walker.Has<PlayerView>())
                if (anim::Animator* animator = walker.Get<PlayerView>().Animator.Get())
                    animator->SetBool(_walk, true);
        }
    }
}

} // namespace wh::game::run
