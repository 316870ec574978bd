// The additive-scene mode's spawner: each level is a scene of its own, loaded on top of the main scene
// after the previous level's entities are gone and its scene is unloaded. The loading view's bar moves
// through three stages: the 0.2 s wait (0 to 0.2), the unload (0.2 to 0.5), the load (0.5 to 1).
#pragma once

#include "app/TimeService.h"
#include "engine/assets/Assets.h"
#include "engine/ecs/Ecs.h"
#include "engine/scene/Handle.h"
#include "levels/AdditiveSceneModeSpawnConfig.h"
#include "levels/LevelComponents.h"
#include "levels/LevelLoadingView.h"

#include <optional>
#include <string>

namespace wh::scene {
class Scene;
}

namespace wh::levels {

// One level load in progress, on an entity of its own.
struct AdditiveSceneLoadOperation {
    std::string TargetSceneName;
    float StartTime = 0; // TimeService.Time when the request was taken
    bool IsPrevSceneUnloaded = false;
    std::optional<assets::SceneOperation> CurrentOp;
    bool EntitiesCleared = false;
};

class AdditiveSceneLoadSpawner : public ecs::IRunSystem {
public:
    static constexpr float ClearDelaySeconds = 0.2f;

    AdditiveSceneLoadSpawner(AdditiveSceneModeSpawnConfig* config, LevelLoadingView* view);
    void Inject(ecs::Injector& in) override { in(_signal)(_op)(_levelEntities)(_time)(_world); }
    void Run() override;
    std::string Name() const override { return "AdditiveSceneLoadSpawner"; }

    const std::string& LastLoadedScene() const { return lastLoadedScene; }

private:
    void StartLevelSpawn(int32_t level);
    void HandleLoadingOp();
    assets::SceneOperation LoadTargetScene(const std::string& sceneName);
    void InitializeObjectsOnLastLoadedScene();
    LevelLoadingView* View() const { return _loadingViewPresents ? _loadingView.Get() : nullptr; }
    void SetActive(scene::Scene* scene);

    ecs::Filter<ecs::Inc<SpawnLevelSignal>> _signal;
    ecs::Filter<ecs::Inc<AdditiveSceneLoadOperation>> _op;
    ecs::Filter<ecs::Inc<LevelEntityTag>> _levelEntities;
    app::TimeService* _time = nullptr;
    ecs::World* _world = nullptr;
    AdditiveSceneModeSpawnConfig* _config;
    scene::Ref<LevelLoadingView> _loadingView;
    bool _loadingViewPresents;
    SceneSwitchMode _sceneSwitchMode;
    std::string lastLoadedScene;
    uint64_t _initialSceneSerial = 0; // the main scene, active when the spawner was made
    // A request taken while a load is under way waits here (the last one wins), so that two level scenes
    // never stand on the road together.
    std::optional<int32_t> _queuedLevel;
};

} // namespace wh::levels
