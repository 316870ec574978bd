/*
 * Assembles the level-spawning systems for the configured mode. GetSystems resolves the asset that
 * mode needs, initialises it or logs its absence, and hands it with the optional view to the
 * matching spawner. Order within the group matters, because the signals live only between fixed
 * steps.
 */
#include "levels/LevelSpawnerProvider.h"

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "levels/AdditiveSceneLoadSpawner.h"
#include "levels/AddressableLevelSpawner.h"
#include "levels/LevelComponents.h"
#include "levels/SpawnedLevelCleanupSystem.h"

namespace wh::levels {

std::unique_ptr<ecs::Systems> LevelSpawnerProvider::GetSystems(ecs::World& world, ecs::Systems& endFrame,
                                                               ecs::Systems& mainSystems) {
    auto group = std::make_unique<ecs::Systems>(world, "LevelSpawner");
    const bool additive = _spawnerMode == LevelSpawnerMode::sceneAdditive;
    LevelsCollection* levels = _levels.Get();
    AdditiveSceneModeSpawnConfig* scenes = _additiveSceneSpawnerConfig.Get();
    // Only the asset of the chosen mode is initialised or reported; the other may be unset without
    // an error.
    if (!additive && levels) {
        levels->Init();
    } else if (!additive) {
        // The address is added to the message only when the reference has one. The group is still
        // built, and the spawner accepts the null collection.
        Log::Error(
            Format("LevelSpawnerProvider on '%s': _levels names no LevelsCollection%s%s; no level can load",
                   Object().Name().c_str(), _levels.Address.empty() ? "" : " at ", _levels.Address.c_str()));
    } else if (scenes) {
        scenes->Init();
    } else {
        Log::Error(Format("LevelSpawnerProvider on '%s': _additiveSceneSpawnerConfig names no "
                          "AdditiveSceneModeSpawnConfig%s%s; no level can load",
                          Object().Name().c_str(), _additiveSceneSpawnerConfig.Address.empty() ? "" : " at ",
                          _additiveSceneSpawnerConfig.Address.c_str()));
    }

    // Placed ahead of the spawner, so the announcement it makes in this run stays visible to later
    // systems until the group runs again.
    group->OneFrame<LevelSpawnedSignal>();
    if (additive)
        group->Add<AdditiveSceneLoadSpawner>(scenes, _levelLoadingView.Get());
    else
        group->Add<AddressableLevelSpawner>(levels, _levelLoadingView.Get());
    // Has to follow the spawner: placed before it, requests would vanish unread; without it, the
    // same request would be taken again in the next run.
    group->OneFrame<SpawnLevelSignal>();
    group->Add<SpawnedLevelCleanupSystem>();
    return group;
}

void LevelSpawnerProvider::Reflect(serial::TypeInfo<LevelSpawnerProvider>& t) {
    t.Field("_spawnerMode", &LevelSpawnerProvider::_spawnerMode)
        .Field("_additiveSceneSpawnerConfig", &LevelSpawnerProvider::_additiveSceneSpawnerConfig)
        .Field("_levels", &LevelSpawnerProvider::_levels)
        .Field("_levelLoadingView", &LevelSpawnerProvider::_levelLoadingView);
}

} // namespace wh::levels
