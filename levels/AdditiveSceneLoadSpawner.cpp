/*
 * Runs one level load as a small state machine kept in an AdditiveSceneLoadOperation entity. Run
 * first lets HandleLoadingOp move the operation on, then turns new requests into an operation or
 * into the single queued level. An operation waits, destroys the tagged level entities, unloads
 * the scene named in lastLoadedScene if there is one, loads the target and activates it. The
 * scene's view elements then become tagged entities, which the next operation destroys.
 */
#include "levels/AdditiveSceneLoadSpawner.h"

#include "engine/core/Engine.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "game/core/ViewElement.h"

#include <algorithm>
#include <vector>

namespace wh::levels {

// A null config is accepted: the mode falls back to KeepMainSceneAsActive and StartLevelSpawn asks
// for an empty scene name.
AdditiveSceneLoadSpawner::AdditiveSceneLoadSpawner(AdditiveSceneModeSpawnConfig* config,
                                                   LevelLoadingView* view)
    : _config(config), _loadingView(view), _loadingViewPresents(view != nullptr),
      _sceneSwitchMode(config ? config->SwitchMode : SceneSwitchMode::KeepMainSceneAsActive) {
    // The serial is kept instead of a pointer, so SetActive finds the main scene again among the
    // loaded ones.
    if (scene::Runtime* runtime = Engine::FindCurrentService<scene::Runtime>())
        if (scene::Scene* active = runtime->ActiveScene()) _initialSceneSerial = active->Serial();
}

void AdditiveSceneLoadSpawner::Run() {
    HandleLoadingOp();
    for (int i : _signal) {
        const int32_t level = _signal.Get1(i).LevelID;
        if (_op.IsEmpty())
            StartLevelSpawn(level);
        else
            _queuedLevel = level;
    }
}

void AdditiveSceneLoadSpawner::StartLevelSpawn(int32_t level) {
    ecs::Entity e = _world->NewEntity();
    AdditiveSceneLoadOperation& op = _world->Get<AdditiveSceneLoadOperation>(e);
    op.TargetSceneName = _config ? _config->GetWithShuffle(level) : std::string();
    op.StartTime = _time->Time;
    if (LevelLoadingView* view = View()) view->Show();
}

assets::SceneOperation AdditiveSceneLoadSpawner::LoadTargetScene(const std::string& sceneName) {
    // Built by the spawner itself when it finds the load done, inside the pipeline as the address mode
    // instantiates its template: the level's objects then start on the same frame in both modes.
    return Engine::CurrentService<assets::SceneLoader>().LoadSceneAdditiveAsync(sceneName, false);
}

void AdditiveSceneLoadSpawner::HandleLoadingOp() {
    for (int i : _op) {
        AdditiveSceneLoadOperation& op = _op.Get1(i);
        const float elapsed = _time->Time - op.StartTime;
        if (!op.EntitiesCleared) {
            if (elapsed > ClearDelaySeconds) {
                for (int j : _levelEntities) _levelEntities.GetEntity(j).Destroy();
                // From here on CurrentOp holds a value, since both branches below set it; the
                // later stages dereference it without a check.
                op.EntitiesCleared = true;
                if (!lastLoadedScene.empty()) {
                    op.CurrentOp =
                        Engine::CurrentService<assets::SceneLoader>().UnloadSceneAsync(lastLoadedScene);
                } else {
                    // With no level scene to unload, the unload stage is skipped and the bar goes
                    // from 0.2 straight to the load's 0.5.
                    op.IsPrevSceneUnloaded = true;
                    op.CurrentOp = LoadTargetScene(op.TargetSceneName);
                }
                // The outgoing level scene may be the active one in this mode, so the main scene
                // takes over until the new level is in.
                if (_sceneSwitchMode == SceneSwitchMode::SetLevelSceneAsActive) SetActive(nullptr);
            } else if (LevelLoadingView* view = View()) {
                // Elapsed seconds serve directly as the bar value: 0.1 s into the wait shows 0.1.
                view->RecordProgress(std::min(elapsed, ClearDelaySeconds));
            }
        } else if (!op.IsPrevSceneUnloaded) {
            if (op.CurrentOp->IsDone()) {
                op.IsPrevSceneUnloaded = true;
                lastLoadedScene.clear(); // gone, whatever the load that follows does
                op.CurrentOp = LoadTargetScene(op.TargetSceneName);
            } else if (LevelLoadingView* view = View()) {
                // An unload that is half done shows 0.2 + 0.3 * 0.5 = 0.35.
                view->RecordProgress(0.2f + 0.3f * op.CurrentOp->Progress());
            }
        } else if (op.CurrentOp->IsDone()) {
            // A scene that failed to load (reported by the loader) announces no level; the loading view
            // stays up, as in the address mode.
            const bool loaded = op.CurrentOp->Activate();
            if (loaded) {
                // Remembered so that the next operation knows which scene to unload. After a
                // failed load it stays empty, and the next request goes straight to loading.
                lastLoadedScene = op.TargetSceneName;
                ecs::Entity signal = _world->NewEntity();
                _world->Get<LevelSpawnedSignal>(signal);
            }
            // Destroyed on failure too, so a failed load does not block later requests. Nothing
            // reads op after this; its scene name was copied above.
            _op.GetEntity(i).Destroy();
            if (loaded) {
                InitializeObjectsOnLastLoadedScene();
                if (LevelLoadingView* view = View()) view->Hide();
                if (_sceneSwitchMode == SceneSwitchMode::SetLevelSceneAsActive) {
                    const auto& scenes = Engine::CurrentService<scene::Runtime>().LoadedScenes();
                    if (!scenes.empty()) SetActive(scenes.back().get());
                }
            }
        } else if (LevelLoadingView* view = View()) {
            view->RecordProgress(0.5f + 0.5f * op.CurrentOp->Progress());
        }
    }
    // Checked before Run reads new signals, so the waiting level starts ahead of a request that
    // arrives in this run.
    if (_queuedLevel && _op.IsEmpty()) {
        const int32_t level = *_queuedLevel;
        _queuedLevel.reset();
        StartLevelSpawn(level);
    }
}

// Treats the last loaded scene as the level just activated, so it has to run before another scene
// is loaded.
void AdditiveSceneLoadSpawner::InitializeObjectsOnLastLoadedScene() {
    const auto& scenes = Engine::CurrentService<scene::Runtime>().LoadedScenes();
    if (scenes.empty()) return;
    std::vector<game::ViewElement*> elements;
    for (scene::SceneObject* root : scenes.back()->Roots()) {
        elements.clear();
        root->GetComponentsInChildren(elements); // active objects only, depth first, root first
        for (game::ViewElement* element : elements) {
            ecs::Entity e = _world->NewEntity();
            element->Spawn(e, *_world);
            // The tag is what lets HandleLoadingOp find and destroy this entity when the next
            // level is requested.
            _world->Get<LevelEntityTag>(e);
        }
    }
}

// Null makes the main scene active again.
void AdditiveSceneLoadSpawner::SetActive(scene::Scene* target) {
    scene::Runtime& runtime = Engine::CurrentService<scene::Runtime>();
    if (!target)
        for (const auto& s : runtime.LoadedScenes())
            if (s->Serial() == _initialSceneSerial) target = s.get();
    // If the main scene is no longer among the loaded ones, target is still null and the active
    // scene stays as it is.
    if (target) runtime.SetActiveScene(*target);
}

} // namespace wh::levels
