// In the run a level has spawned, hands the level's data to the holder with the level's money total: the
// sum of the non-negative Health amounts on the level's entities.
#pragma once

#include "engine/ecs/Ecs.h"
#include "game/core/LevelDataHolder.h"
#include "game/core/RunComponents.h"
#include "game/core/SharedComponents.h"
#include "levels/LevelComponents.h"

namespace wh::game::run {

class LevelDataFillingSystem : public ecs::IRunSystem {
public:
    void Inject(ecs::Injector& in) override {
        in(_levelSpawnedSignal)(_levelData)(_moneyObjects)(_world)(_levelDataHolder);
    }
    void Run() override;
    std::string Name() const override { return "LevelDataFillingSystem"; }

private:
    ecs::Filter<ecs::Inc<levels::LevelSpawnedSignal>> _levelSpawnedSignal;
    ecs::Filter<ecs::Inc<LevelData>> _levelData;
    ecs::Filter<ecs::Inc<Health>> _moneyObjects;
    ecs::World* _world = nullptr;
    LevelDataHolder* _levelDataHolder = nullptr;
};

} // namespace wh::game::run
