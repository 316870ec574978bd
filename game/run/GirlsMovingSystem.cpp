/*
 * Moves a joined girl through three phases, each marked by a component on her entity: WalkAround,
 * then GoingToPointTag, then FollowingTag. JoinCrowd adds the first mark, and the two walking
 * steps swap it for the next once she is within reach of her target. Nothing moves outside play.
 * Her position is set directly, while turning goes through tweens on her Visuals.
 */
#include "game/run/GirlsMovingSystem.h"
#include "engine/core/Engine.h"

#include "engine/scene/Transform.h"
#include "engine/tween/Tween.h"

#include <glm/geometric.hpp>

namespace wh::game::run {
namespace {

Vector3 Flat(const Vector3& p) {
    return {p.x, 0, p.z};
}

Vector3 MoveTowards(const Vector3& from, const Vector3& to, float maxStep) {
    const Vector3 delta = to - from;
    const float distance = glm::length(delta);
    // Returning the target itself keeps a long frame from carrying her past it. Otherwise the
    // offset is scaled: 2 units away with a step of 0.5 gives a factor of 0.25, so she moves 0.5.
    if (distance <= maxStep || distance == 0) return to;
    return from + delta * (maxStep / distance);
}

} // namespace

void GirlsMovingSystem::Run() {
    if (_play.IsEmpty()) return;
    const float step = _config->ForwardMoveSpeed * _time->DeltaTime;
    // LoseStep comes last so that its false for the walk flag overrides the true that the walking
    // steps write.
    WalkAroundStep(step);
    GoToSlotStep(step);
    FollowStep();
    LoseStep();
}

void GirlsMovingSystem::WalkAroundStep(float step) {
    for (int i : _walkingAround) {
        const ecs::Entity entity = _walkingAround.GetEntity(i);
        Girl& girl = _walkingAround.Get1(i);
        const bool left = _walkingAround.Get2(i).Left;
        scene::Transform* self = _walkingAround.Get3(i).Transform.Get();
        for (int c : _crowds) {
            const GirlsCrowd& crowd = _crowds.Get1(c);
            scene::Transform* target = (left ? crowd.LeftWalkAroundPoint : crowd.RightWalkAroundPoint).Get();
            if (!self || !target) continue;
            // Read afresh in each run, because the point can move along with the crowd.
            const Vector3 point = target->Position();
            if (glm::distance(self->Position(), point) >= GatheringReach) {
                self->SetPosition(MoveTowards(self->Position(), point, step));
                if (Flat(point) != Vector3(0)) Turn(girl, Flat(point), WalkTurnSeconds);
            } else {
                entity.Del<WalkAround>();
                entity.Get<GoingToPointTag>();
                break; // she has left this phase; another crowd has nothing more to tell her
            }
        }
        SetWalk(girl, true);
    }
}

void GirlsMovingSystem::GoToSlotStep(float step) {
    for (int i : _goingToPoint) {
        const ecs::Entity entity = _goingToPoint.GetEntity(i);
        Girl& girl = _goingToPoint.Get1(i);
        scene::Transform* self = _goingToPoint.Get3(i).Transform.Get();
        // JoinCrowd made the slot her parent, so the slot is not stored anywhere else. When both
        // sides were full the parent is the gathering point, and she settles there.
        scene::Transform* slot = self ? self->Parent() : nullptr;
        if (slot) {
            const Vector3 point = slot->Position();
            if (glm::distance(self->Position(), point) >= SlotReach) {
                self->SetPosition(MoveTowards(self->Position(), point, step));
                if (Flat(point) != Vector3(0)) Turn(girl, Flat(point), WalkTurnSeconds);
            } else {
                entity.Del<GoingToPointTag>();
                for (int p : _players)
                    if (scene::Transform* player = _players.Get2(p).Transform.Get())
                        Turn(girl, Flat(player->Position()), ArrivalTurnSeconds);
                entity.Get<FollowingTag>();
            }
        }
        SetWalk(girl, true);
    }
}

void GirlsMovingSystem::FollowStep() {
    for (int i : _atSlot) {
        Girl& girl = _atSlot.Get1(i);
        for (int p : _players)
            if (scene::Transform* player = _players.Get2(p).Transform.Get())
                Turn(girl, Flat(player->Position()), FollowTurnSeconds);
    }
}

// Repeated in each run of play after the loss, so a girl who gets FollowingTag later turns angry
// then.
void GirlsMovingSystem::LoseStep() {
    if (_losers.IsEmpty()) return;
    for (int i : _followers) {
        anim::Animator* animator = _followers.Get1(i).Animator.Get();
        if (!animator) continue;
        animator->SetBool(_walk, false);
        animator->SetBool(_angry, true);
    }
}

void GirlsMovingSystem::Turn(Girl& girl, const Vector3& worldPoint, float seconds) {
    if (!girl.Visuals || !Engine::FindCurrentService<tween::TweenManager>()) return;
    // The walking steps ask for a turn on successive frames; without the kill, the old tween would
    // go on turning the same Visuals against the new one.
    girl.Turn.Kill();
    girl.Turn = Engine::CurrentService<tween::TweenManager>().LookAt(girl.Visuals, worldPoint, seconds);
}

void GirlsMovingSystem::SetWalk(const Girl& girl, bool walking) const {
    if (anim::Animator* animator = girl.Animator.Get()) animator->SetBool(_walk, walking);
}

} // namespace wh::game::run
