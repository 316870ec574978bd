/*
 * Tells the registry which enums, assets and behaviours the level code offers and the strings they
 * go by. Each enum is registered just ahead of a type that follows it, from the loader to the
 * additive spawn config. That config has its fields bound here by member pointer, while the other
 * types are registered by name alone.
 */
#include "levels/RegisterTypes.h"

#include "levels/AdditiveSceneModeSpawnConfig.h"
#include "levels/LevelLoadingView.h"
#include "levels/LevelSpawnerProvider.h"
#include "levels/LevelsCollection.h"
#include "levels/ProgressionInfoSaveDataLoader.h"

namespace wh::levels {

void RegisterTypes(serial::Registry& r) {
    r.Enum<AfterLoadAction>("AfterLoadAction", {{"RemoveComponent", AfterLoadAction::RemoveComponent},
                                                {"RemoveGameObject", AfterLoadAction::RemoveGameObject},
                                                {"DoNothing", AfterLoadAction::DoNothing}});
    r.Enum<OverfillStrategy>("OverfillStrategy", {{"Loop", OverfillStrategy::Loop},
                                                  {"PureRandom", OverfillStrategy::PureRandom},
                                                  {"Shuffled", OverfillStrategy::Shuffled}});
    // No fields are chained here because the class declares its own Reflect for them.
    r.Behaviour<ProgressionInfoSaveDataLoader>("ProgressionInfoSaveDataLoader");
    r.Asset<LevelsCollection>("LevelsCollection");
    // The strings repeat the enumerators letter for letter, so stored data must spell addresable
    // the same way. Changing a string cuts off data written with the old one.
    r.Enum<LevelSpawnerProvider::LevelSpawnerMode>(
        "LevelSpawnerMode", {{"addresable", LevelSpawnerProvider::LevelSpawnerMode::addresable},
                             {"sceneAdditive", LevelSpawnerProvider::LevelSpawnerMode::sceneAdditive}});
    r.Behaviour<LevelSpawnerProvider>("LevelSpawnerProvider");
    r.Enum<SceneSwitchMode>("SceneSwitchMode",
                            {{"KeepMainSceneAsActive", SceneSwitchMode::KeepMainSceneAsActive},
                             {"SetLevelSceneAsActive", SceneSwitchMode::SetLevelSceneAsActive}});
    r.Asset<AdditiveSceneModeSpawnConfig>("AdditiveSceneModeSpawnConfig")
        .Field("SwitchMode", &AdditiveSceneModeSpawnConfig::SwitchMode)
        .Field("_shuffleStartId", &AdditiveSceneModeSpawnConfig::_shuffleStartId)
        .Field("SceneNames", &AdditiveSceneModeSpawnConfig::SceneNames);
    r.Behaviour<AnimatedLevelLoadingView>("AnimatedLevelLoadingView");
}

} // namespace wh::levels
