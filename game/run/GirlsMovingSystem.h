// Walks the girls who joined the crowd during play: each first to her side's gathering point, then to her
// slot, after which she moves with the crowd and keeps turning toward the player. When the run is lost
// every follower stops and turns angry. A girl is moved by her scene object's world position, at the
// crowd's base forward speed relative to the slot that carries her.
#pragma once

#include "app/TimeService.h"
#include "engine/anim/Animator.h"
#include "engine/core/Math.h"
#include "engine/ecs/Ecs.h"
#include "flow/States.h"
#include "game/core/GameConfig.h"
#include "game/core/RunComponents.h"
#include "game/core/SharedComponents.h"
#include "game/core/ViewComponents.h"
#include "game/run/GirlComponents.h"

namespace wh::game::run {

class GirlsMovingSystem : public ecs::IRunSystem {
public:
    static constexpr float GatheringReach = 0.1f; // closer than this, she is at the gathering point
    static constexpr float SlotReach = 0.05f;     // closer than this, she is at her slot
    static constexpr float WalkTurnSeconds = 0.1f;
    static constexpr float ArrivalTurnSeconds = 0.5f;
    static constexpr float FollowTurnSeconds = 0.2f;

    void Inject(ecs::Injector& in) override {
        in(_play)(_walkingAround)(_goingToPoint)(_atSlot)(_crowds)(_players)(_followers)(_losers)(_config)(_time);
    }
    void Run() override;
    std::string Name() const override { return "GirlsMovingSystem"; }

private:
    void WalkAroundStep(float step);
    void GoToSlotStep(float step);
    void FollowStep();
    void LoseStep();
    // Turns the girl's model toward a world point over `seconds`, replacing the turn she is making.
    static void Turn(Girl& girl, const Vector3& worldPoint, float seconds);
    void SetWalk(const Girl& girl, bool walking) const;

    ecs::Filter<ecs::Inc<flow::GamePlayState>> _play;
    ecs::Filter<ecs::Inc<Girl, WalkAround, UnityView>> _walkingAround;
    ecs::Filter<ecs::Inc<Girl, GoingToPointTag, UnityView>, ecs::Exc<WalkAround>> _goingToPoint;
    ecs::Filter<ecs::Inc<Girl, UnityView, FollowingTag>> _atSlot;
    ecs::Filter<ecs::Inc<GirlsCrowd>> _crowds;
    ecs::Filter<ecs::Inc<PlayerView, UnityView>> _players;
    ecs::Filter<ecs::Inc<Girl, FollowingTag>> _followers;
    ecs::Filter<ecs::Inc<Loser>> _losers;
    GameConfig* _config = nullptr;
    app::TimeService* _time = nullptr;
    const uint32_t _walk = anim::Animator::Hash("walk");
    const uint32_t _angry = anim::Animator::Hash("angry");
};

} // namespace wh::game::run
