#include "levels/AddressableLevelSpawner.h"

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "game/core/ViewComponents.h"
#include "game/core/ViewElement.h"

#include <algorithm>
#include <vector>

namespace wh::levels {

AddressableLevelSpawner::AddressableLevelSpawner(LevelsCollection* levelsCollection, LevelLoadingView* view)
    : _loadingView(view), _levelsCollection(levelsCollection), _loadingViewPresents(view != nullptr) {}

std::string AddressableLevelSpawner::FailedLoadMessage(const std::string& address,
                                                       const std::string& reason) {
    return "<color=darkblue>LevelSpawner:</color> Addresables load operation failed "
           "<color=red>FailedAdress: " +
           address +
           "</color>\n"
           "Reason: " +
           (reason.empty() ? std::string("the loaded level is gone (its handle was released)") : reason) +
           "\n"
           "Knowledge base: \"Level load failed\" (wiki/level-spawner/failed-load): check that the address "
           "is in "
           "assets/catalog.json and that its file reads without errors.\n\n";
}

void AddressableLevelSpawner::Run() {
    // 1. Progress and completion of the loads not yet instantiated.
    for (int i : _currentAsset) {
        AddressableLevelAsset& asset = _currentAsset.Get1(i);
        const float elapsed = _time->Time - asset.StartTime;
        // A load whose template is gone (its handle released elsewhere) can no more spawn than a failed one.
        const bool lost = asset.Handle.IsDone() && asset.Handle.Result() == nullptr;
        if (asset.Handle.Status() == assets::LoadStatus::Failed || lost) {
            // Reported once: the load never completes, and repeating the line every frame buries the log.
            if (!asset.ErrorReported) {
                Log::Error(FailedLoadMessage(asset.TargetAddres, asset.Handle.Error()));
                asset.ErrorReported = true;
            }
        } else if (asset.Handle.IsDone() && elapsed > MinimumLoadSeconds) {
            Spawn(_currentAsset.GetEntity(i), asset);
        } else if (LevelLoadingView* view = View()) {
            const float ramp = elapsed / MinimumLoadSeconds;
            view->RecordProgress(asset.Handle.IsDone() ? ramp
                                                       : std::min(asset.Handle.PercentComplete(), ramp));
        }
    }

    // 2. A new request: one load per run, for the last request in the filter; it replaces a pending load.
    if (_signal.IsEmpty()) return;
    StartLoad();
}

void AddressableLevelSpawner::Spawn(ecs::Entity assetEntity, AddressableLevelAsset& asset) {
    scene::SceneObject& instance = assets::Assets::Instantiate(*asset.Handle.Result(), nullptr);
    std::vector<game::ViewElement*> elements;
    instance.GetComponentsInChildren(elements); // active objects only, depth first, root first

    ecs::Entity root = _world->NewEntity();
    game::UnityView& view = _world->Get<game::UnityView>(root);
    view.SceneObject = instance.Handle();
    view.Transform = scene::TransformRef(&instance);
    _world->Get<LevelEntityTag>(root);

    for (game::ViewElement* element : elements) {
        ecs::Entity e = _world->NewEntity();
        _world->Get<LevelEntityTag>(e);
        element->Spawn(e, *_world);
    }
    _world->Get<AssetSpawnedTag>(assetEntity);
    _world->Get<LevelSpawnedSignal>(assetEntity);
    if (LevelLoadingView* v = View()) v->Hide();
}

void AddressableLevelSpawner::StartLoad() {
    // The newest request wins: a load still pending is abandoned (its template released with its entity),
    // so that two levels never spawn side by side.
    for (int i : _currentAsset) _currentAsset.GetEntity(i).Destroy();
    for (int i : _prevAsset) _world->Get<CleanEntityTag>(_prevAsset.GetEntity(i));

    ecs::Entity assetEntity = _world->NewEntity();
    AddressableLevelAsset& asset = _world->Get<AddressableLevelAsset>(assetEntity);
    const int32_t levelId = _signal.Get1(_signal.Count() - 1).LevelID;
    const std::string address = _levelsCollection ? _levelsCollection->Get(levelId) : std::string();
    asset.Handle = assets::Assets::LoadTemplateAsync(address);
    asset.TargetAddres = address;
    asset.StartTime = _time->Time;

    for (int i : _levelEntity) _world->Get<CleanEntityTag>(_levelEntity.GetEntity(i));
    if (LevelLoadingView* v = View()) v->Show();
}

} // namespace wh::levels
