/*
 * Builds the tweens for patrols and contact turns on the engine's current tween manager, so an
 * engine must be current when these are called. The caller keeps the patrol's handle, as the loop
 * ends only when killed; the contact turn runs out by itself.
 */
#include "game/hazards/Patrol.h"
#include "engine/core/Engine.h"

namespace wh::game::hazards {
namespace {

constexpr float TurnSeconds = 0.5f;
constexpr float TurnToTouchSeconds = 0.2f;

} // namespace

tween::Sequence StartPatrol(scene::TransformRef person, const Vector3& start, const Vector3& target,
                            float timeToMove) {
    tween::TweenManager& tweens = Engine::CurrentService<tween::TweenManager>();
    tween::Sequence patrol = tweens.CreateSequence();
    // One round lasts twice timeToMove plus two half-second turns: 7 seconds when timeToMove is 3.
    patrol.Append(tweens.LookAt(person, target, TurnSeconds))
        .Append(tweens.Move(person, target, timeToMove).SetEase(tween::Ease::Linear))
        .Append(tweens.LookAt(person, start, TurnSeconds))
        .Append(tweens.Move(person, start, timeToMove).SetEase(tween::Ease::Linear));
    patrol.SetLoops(-1);
    return patrol;
}

void TurnToward(scene::TransformRef person, const Vector3& touchedBy) {
    Engine::CurrentService<tween::TweenManager>().LookAt(person, {touchedBy.x, 0, touchedBy.z},
                                                         TurnToTouchSeconds);
}

} // namespace wh::game::hazards
