// Switches a knocked-out character's ragdoll on once its delay has run out, and asks for the stun effect.
#pragma once

#include "app/TimeService.h"
#include "engine/ecs/Ecs.h"
#include "game/core/EntityComponents.h"
#include "game/core/RunComponents.h"

namespace wh::game::hazards {

class DelayRagdollEnableSystem : public ecs::IRunSystem {
public:
    void Inject(ecs::Injector& in) override { in(_delayed)(_time)(_world); }
    void Run() override;
    std::string Name() const override { return "DelayRagdollEnableSystem"; }

private:
    ecs::Filter<ecs::Inc<RagdollComponent, DelayRagdollEnable>> _delayed;
    app::TimeService* _time = nullptr;
    ecs::World* _world = nullptr;
};

} // namespace wh::game::hazards
