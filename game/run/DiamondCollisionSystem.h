// Adds the diamonds of touched diamond objects to the persisted count; this goes on after a lost run.
#pragma once

#include "engine/ecs/Ecs.h"
#include "game/core/LevelDataHolder.h"
#include "game/core/RunComponents.h"

namespace wh::game::run {

class DiamondCollisionSystem : public ecs::IRunSystem {
public:
    void Inject(ecs::Injector& in) override { in(_signals)(_levelDataHolder); }
    void Run() override;
    std::string Name() const override { return "DiamondCollisionSystem"; }

private:
    ecs::Filter<ecs::Inc<DiamondCollisionSignal>> _signals;
    LevelDataHolder* _levelDataHolder = nullptr;
};

} // namespace wh::game::run
