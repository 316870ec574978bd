// Walks the player and the crowd along the road during play: attaches them to the road and starts them
// when play begins, then sets everybody's forward speed every frame from the player's appearance stage,
// and stops everybody while someone has lost or the player is being injected.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/ecs/Ecs.h"
#include "flow/States.h"
#include "game/core/EntityComponents.h"
#include "game/core/GameConfig.h"
#include "game/core/RunComponents.h"
#include "game/core/SharedComponents.h"
#include "game/core/ViewComponents.h"

#include <cstdint>

namespace wh::game::run {

class MoveForwardSystem : public ecs::IRunSystem {
public:
    void Inject(ecs::Injector& in) override {
        in(_playEntered)(_play)(_losers)(_injections)(_players)(_walkers)(_roads)(_config);
    }
    void Run() override;
    std::string Name() const override { return "MoveForwardSystem"; }

private:
    // The first player's stage for the speed tables; a player without an appearance yet walks at stage 0,
    // which is logged once per play.
    int32_t Stage();
    void StartWalking(float speed);

    ecs::Filter<ecs::Inc<flow::GamePlayState, flow::StateEnter>> _playEntered;
    ecs::Filter<ecs::Inc<flow::GamePlayState>> _play;
    ecs::Filter<ecs::Inc<Loser>> _losers;
    ecs::Filter<ecs::Inc<NurseInject>> _injections;
    ecs::Filter<ecs::Inc<PlayerView, UnityView>> _players;
    ecs::Filter<ecs::Inc<SplineFollowerRef>> _walkers;
    ecs::Filter<ecs::Inc<RoadView>> _roads;
    GameConfig* _config = nullptr;
    const uint32_t _walk = anim::Animator::Hash("Walk");
    bool _unchosenStageReported = false;
};

} // namespace wh::game::run
