#include "levels/LevelSpawnerProvider.h"

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "levels/AddressableLevelSpawner.h"
#include "levels/LevelComponents.h"
#include "levels/SpawnedLevelCleanupSystem.h"

namespace wh::levels {

std::unique_ptr<ecs::Systems> LevelSpawnerProvider::GetSystems(ecs::World& world, ecs::Systems& endFrame,
                                                               ecs::Systems& mainSystems) {
    auto group = std::make_unique<ecs::Systems>(world, "LevelSpawner");
    LevelsCollection* levels = _levels.Get();
    if (_spawnerMode == LevelSpawnerMode::addresable) {
        if (levels)
            levels->Init();
        else
            Log::Error(Format(
                "LevelSpawnerProvider on '%s': _levels names no LevelsCollection%s%s; no level can load",
                Object().Name().c_str(), _levels.Address.empty() ? "" : " at ", _levels.Address.c_str()));
    } else {
        Log::Error(Format("LevelSpawnerProvider on '%s': the additive-scene mode is not part of this build; "
                          "no level can load",
                          Object().Name().c_str()));
    }

    group->OneFrame<LevelSpawnedSignal>();
    if (_spawnerMode == LevelSpawnerMode::addresable)
        group->Add<AddressableLevelSpawner>(levels, _levelLoadingView.Get());
    group->OneFrame<SpawnLevelSignal>();
    group->Add<SpawnedLevelCleanupSystem>();
    return group;
}

void LevelSpawnerProvider::Reflect(serial::TypeInfo<LevelSpawnerProvider>& t) {
    t.Field("_spawnerMode", &LevelSpawnerProvider::_spawnerMode)
        .Field("_levels", &LevelSpawnerProvider::_levels)
        .Field("_levelLoadingView", &LevelSpawnerProvider::_levelLoadingView);
}

} // namespace wh::levels
