// Loads the requested level's template by address behind the loading view and spawns it into entities
// in the first run after it is loaded in which more than MinimumLoadSeconds have passed since the request.
// A request while a load is pending replaces that load: only the newest requested level spawns.
#pragma once

#include "app/TimeService.h"
#include "engine/ecs/Ecs.h"
#include "engine/scene/Handle.h"
#include "levels/LevelComponents.h"
#include "levels/LevelLoadingView.h"
#include "levels/LevelsCollection.h"

namespace wh::levels {

class AddressableLevelSpawner : public ecs::IRunSystem {
public:
    static constexpr float MinimumLoadSeconds = 0.3f;

    AddressableLevelSpawner(LevelsCollection* levelsCollection, LevelLoadingView* view);
    void Inject(ecs::Injector& in) override {
        in(_signal)(_currentAsset)(_prevAsset)(_levelEntity)(_time)(_world);
    }
    void Run() override;
    std::string Name() const override { return "AddressableLevelSpawner"; }

    // "<color=darkblue>LevelSpawner:</color> Addresables load operation failed <color=red>FailedAdress: ..."
    static std::string FailedLoadMessage(const std::string& address, const std::string& reason);

private:
    void Spawn(ecs::Entity assetEntity, AddressableLevelAsset& asset);
    void StartLoad();
    LevelLoadingView* View() const { return _loadingViewPresents ? _loadingView.Get() : nullptr; }

    ecs::Filter<ecs::Inc<SpawnLevelSignal>> _signal;
    ecs::Filter<ecs::Inc<AddressableLevelAsset>, ecs::Exc<AssetSpawnedTag>> _currentAsset;
    ecs::Filter<ecs::Inc<AddressableLevelAsset, AssetSpawnedTag>> _prevAsset;
    ecs::Filter<ecs::Inc<LevelEntityTag>> _levelEntity;
    app::TimeService* _time = nullptr;
    ecs::World* _world = nullptr;
    scene::Ref<LevelLoadingView> _loadingView;
    LevelsCollection* _levelsCollection;
    bool _loadingViewPresents;
};

} // namespace wh::levels
