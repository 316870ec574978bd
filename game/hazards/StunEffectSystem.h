// Plays every player's stun effect in a frame that asked for it, once however many asked.
#pragma once

#include "engine/ecs/Ecs.h"
#include "game/core/RunComponents.h"
#include "game/core/SharedComponents.h"

namespace wh::game::hazards {

class StunEffectSystem : public ecs::IRunSystem {
public:
    void Inject(ecs::Injector& in) override { in(_signals)(_players); }
    void Run() override;
    std::string Name() const override { return "StunEffectSystem"; }

private:
    ecs::Filter<ecs::Inc<StunEffectSignal>> _signals;
    ecs::Filter<ecs::Inc<PlayerView>> _players;
};

} // namespace wh::game::hazards
