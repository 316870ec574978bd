// Runs an injection down; when it is over, the nurse's money change goes to the pickup system, which runs
// right after this one in the same frame.
#pragma once

#include "app/TimeService.h"
#include "engine/ecs/Ecs.h"
#include "game/core/RunComponents.h"

namespace wh::game::hazards {

class NurseInjectSystem : public ecs::IRunSystem {
public:
    void Inject(ecs::Injector& in) override { in(_injections)(_time)(_world); }
    void Run() override;
    std::string Name() const override { return "NurseInjectSystem"; }

private:
    ecs::Filter<ecs::Inc<NurseInject>> _injections;
    app::TimeService* _time = nullptr;
    ecs::World* _world = nullptr;
};

} // namespace wh::game::hazards
