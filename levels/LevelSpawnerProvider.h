// Builds the "LevelSpawner" group: the spawner of the configured mode between the removal steps of its
// two signals, then the cleanup of the previous level.
#pragma once

#include "app/ISystemsProvider.h"
#include "engine/scene/Behaviour.h"
#include "engine/serial/Registry.h"
#include "levels/AdditiveSceneModeSpawnConfig.h"
#include "levels/LevelLoadingView.h"
#include "levels/LevelsCollection.h"

#include <cstdint>

namespace wh::levels {

class LevelSpawnerProvider : public scene::Behaviour, public app::ISystemsProvider {
public:
    enum class LevelSpawnerMode : int32_t { addresable = 0, sceneAdditive = 1 };

    std::string_view TypeName() const override { return "LevelSpawnerProvider"; }
    static void Reflect(serial::TypeInfo<LevelSpawnerProvider>& t);

    std::unique_ptr<ecs::Systems> GetSystems(ecs::World& world, ecs::Systems& endFrame,
                                             ecs::Systems& mainSystems) override;

    LevelSpawnerMode _spawnerMode = LevelSpawnerMode::addresable;
    serial::AssetRef<AdditiveSceneModeSpawnConfig> _additiveSceneSpawnerConfig;
    serial::AssetRef<LevelsCollection> _levels;
    scene::Ref<LevelLoadingView> _levelLoadingView; // optional
};

} // namespace wh::levels
