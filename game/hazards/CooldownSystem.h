// Counts every Cooldown down by the frame time and removes it once it has run out.
#pragma once

#include "app/TimeService.h"
#include "engine/ecs/Ecs.h"
#include "game/core/RunComponents.h"

namespace wh::game::hazards {

class CooldownSystem : public ecs::IRunSystem {
public:
    void Inject(ecs::Injector& in) override { in(_cooldowns)(_time); }
    void Run() override;
    std::string Name() const override { return "CooldownSystem"; }

private:
    ecs::Filter<ecs::Inc<Cooldown>> _cooldowns;
    app::TimeService* _time = nullptr;
};

} // namespace wh::game::hazards
