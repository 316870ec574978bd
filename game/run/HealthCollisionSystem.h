// Applies money pickups to the money the player carries, unless the run is already lost.
#pragma once

#include "engine/ecs/Ecs.h"
#include "game/core/LevelDataHolder.h"
#include "game/core/RunComponents.h"
#include "game/core/SharedComponents.h"

namespace wh::game::run {

class HealthCollisionSystem : public ecs::IRunSystem {
public:
    void Inject(ecs::Injector& in) override { in(_signals)(_losers)(_levelDataHolder); }
    void Run() override;
    std::string Name() const override { return "HealthCollisionSystem"; }

private:
    ecs::Filter<ecs::Inc<HealthCollisionSignal>> _signals;
    ecs::Filter<ecs::Inc<Loser>> _losers;
    LevelDataHolder* _levelDataHolder = nullptr;
};

} // namespace wh::game::run
