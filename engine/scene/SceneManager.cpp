/*
 * Keeps a list of named builders by build index and turns an index into a live scene through the
 * runtime service, which must be installed first. LoadScene just records a request; the frame hook
 * later calls RunPendingLoad, which passes it to LoadSceneNow. That checks the builder, unloads
 * the loaded scenes, runs BuildScene and makes the result active.
 */
#include "engine/scene/SceneManager.h"

#include "engine/core/Assert.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"

namespace wh::scene {

SceneManager::~SceneManager() = default;

SceneManager& SceneManager::Install(Engine& engine) {
    WH_ASSERT(engine.FindService<Runtime>() != nullptr, "install the scene runtime first");
    SceneManager& manager = engine.AddService<SceneManager>();
    // After deferred destruction, so a replacing load starts from a settled frame.
    engine.AddHook(FrameOrder::PendingSceneLoad, [&manager] { manager.RunPendingLoad(); });
    return manager;
}

void SceneManager::SetBuildScene(int buildIndex, std::string name, Builder builder) {
    WH_ASSERT(buildIndex >= 0, "negative build index");
    // Growing to a high index leaves gaps: setting index 3 on an empty list makes four entries,
    // and 0 to 2 have no builder, so HasBuilder rejects them.
    if (static_cast<size_t>(buildIndex) >= _build.size()) _build.resize(static_cast<size_t>(buildIndex) + 1);
    _build[static_cast<size_t>(buildIndex)] = {std::move(name), std::move(builder)};
}

const std::string* SceneManager::BuildSceneName(int buildIndex) const {
    if (buildIndex < 0 || buildIndex >= BuildSceneCount()) return nullptr;
    return &_build[static_cast<size_t>(buildIndex)].Name;
}

int SceneManager::BuildIndexOf(std::string_view name) const {
    for (size_t i = 0; i < _build.size(); ++i)
        if (_build[i].Name == name) return static_cast<int>(i);
    return -1;
}

// The index isn't checked until the load runs. A negative one cancels a pending request, as
// RunPendingLoad returns on it.
void SceneManager::LoadScene(int buildIndex) {
    _pending = buildIndex;
}

void SceneManager::RunPendingLoad() {
    if (_pending < 0) return;
    const int index = _pending;
    // Cleared before the load, so a LoadScene call made by a callback during it stays pending for
    // the next run.
    _pending = -1;
    LoadSceneNow(index);
}

bool SceneManager::HasBuilder(int buildIndex) const {
    return buildIndex >= 0 && buildIndex < BuildSceneCount() && _build[static_cast<size_t>(buildIndex)].Build;
}

Scene* SceneManager::BuildScene(int buildIndex, std::string& error) {
    if (!HasBuilder(buildIndex)) {
        error = Format("scene build index %d is not in the build list", buildIndex);
        return nullptr;
    }
    Runtime& runtime = Engine::CurrentService<Runtime>();
    const Entry& entry = _build[static_cast<size_t>(buildIndex)];
    Scene& scene = runtime.CreateScene(entry.Name, buildIndex);
    runtime.BeginBuild();
    if (!entry.Build(scene, error)) {
        // Aborting first drops the half-built objects without callbacks, so the unload doesn't
        // find them and tear them down with callbacks.
        runtime.AbortBuild();
        runtime.UnloadScene(scene);
        return nullptr;
    }
    runtime.EndBuild();
    return &scene;
}

bool SceneManager::LoadSceneNow(int buildIndex) {
    Runtime& runtime = Engine::CurrentService<Runtime>();
    // Checked before anything is unloaded: a gap in the build list must not leave the game without scenes.
    if (!HasBuilder(buildIndex)) {
        Log::Error(Format("scene build index %d is not in the build list", buildIndex));
        return false;
    }
    while (!runtime.LoadedScenes().empty()) runtime.UnloadScene(*runtime.LoadedScenes().back());
    std::string error;
    Scene* scene = BuildScene(buildIndex, error);
    if (!scene) {
        Log::Error(Format("loading scene %d failed: %s", buildIndex, error.c_str()));
        return false;
    }
    // EndBuild has already run the wake-up callbacks by now, so they run before this switch.
    runtime.SetActiveScene(*scene);
    ++_loadCount;
    return true;
}

} // namespace wh::scene
