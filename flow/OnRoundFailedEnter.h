// Entering RoundFailedState: every walker stops at once (the player in its round-ended pose, the following
// girls angry) and the failed screen is requested. The level number is left as it is.
#pragma once

#include "engine/ecs/Ecs.h"
#include "flow/States.h"
#include "game/core/EntityComponents.h"
#include "game/core/GirlComponents.h"

namespace wh::flow {

class OnRoundFailedEnter : public ecs::IRunSystem {
public:
    void Inject(ecs::Injector& in) override { in(_signal)(_world)(_splineFollowers)(_girlFollowers); }
    void Run() override;
    std::string Name() const override { return "OnRoundFailedEnter"; }

private:
    ecs::Filter<ecs::Inc<RoundFailedState, StateEnter>> _signal;
    ecs::World* _world = nullptr;
    ecs::Filter<ecs::Inc<game::SplineFollowerRef>> _splineFollowers;
    ecs::Filter<ecs::Inc<game::Girl, game::FollowingTag>> _girlFollowers;
};

} // namespace wh::flow
