// When a level has spawned, destroys the previous level's entities (and through UnityView its objects)
// and releases its template.
#pragma once

#include "engine/ecs/Ecs.h"
#include "levels/LevelComponents.h"

namespace wh::levels {

class SpawnedLevelCleanupSystem : public ecs::IRunSystem {
public:
    // Time budget of the collection step that follows the unload: 100,000,000 ns.
    static constexpr double CollectionBudgetSeconds = 0.1;

    void Inject(ecs::Injector& in) override { in(_signal)(_prevEntities)(_prevLevel); }
    void Run() override;
    std::string Name() const override { return "SpawnedLevelCleanupSystem"; }

private:
    ecs::Filter<ecs::Inc<LevelSpawnedSignal>> _signal;
    ecs::Filter<ecs::Inc<LevelEntityTag, CleanEntityTag>> _prevEntities;
    ecs::Filter<ecs::Inc<AddressableLevelAsset, CleanEntityTag>> _prevLevel;
};

} // namespace wh::levels
