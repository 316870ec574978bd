// Loading templates by address, asynchronously, and letting go of them.
//
//     LoadHandle h = Assets::LoadTemplateAsync("Levels/Level01");   // status None, not done
//     ... each frame: h.PercentComplete(); once h.IsDone() and h.Status() == LoadStatus::Succeeded:
//     SceneObject& level = Assets::Instantiate(*h.Result(), nullptr);
//     ... later: h.Release(); Assets::UnloadUnused(); Assets::CollectStep(0.1);
//
// Addresses are catalog addresses (assets/catalog.json). On desktop the files are read and parsed on a
// worker thread; the objects are always built on the main thread, in the Input step of a frame. Builds
// without threads (the web build) read and parse on the main thread, one load per frame.
// A loaded template is an inactive object tree outside every loaded scene (serial::Template): Instantiate
// copies it with the same copier that copies live objects, so a template behaves exactly like the objects
// made from it.
#pragma once

#include "engine/core/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/serial/AssetStore.h"
#include "engine/serial/Registry.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace wh {
class Engine;
}

namespace wh::assets {

enum class LoadStatus : uint8_t { None, Succeeded, Failed };

namespace detail {
struct ParseJob;
struct LoadOp;
struct HandleState;
} // namespace detail

// One asynchronous template load. Copies share the load: releasing one releases it for all of them.
class LoadHandle {
public:
    LoadHandle() = default;
    LoadStatus Status() const; // None while loading (and for a handle that was never started)
    bool IsDone() const;
    float PercentComplete() const;    // 0..1
    serial::Template* Result() const; // the template once succeeded; null after Release
    const std::string& Error() const; // why it failed, naming the address
    const std::string& Address() const;
    bool IsValid() const; // started and not released
    // Lets go of the template: it may be unloaded by the next UnloadUnused. Idempotent.
    void Release();

private:
    friend class AssetManager;
    std::shared_ptr<detail::HandleState> _state;
};

// An additive scene load or unload.
class SceneOperation {
public:
    SceneOperation() = default;
    bool IsDone() const;
    float Progress() const; // 0..1
    bool Failed() const;
    const std::string& Error() const;
    const std::string& SceneName() const;
    // For a load started without activation: builds the loaded scene now, in the caller's step of the
    // frame, so that its objects start exactly as an instantiated template's would. True once the scene
    // stands; false (with Error) when the load or the build failed, or the load is not done yet. Builds
    // once; later calls report the same.
    bool Activate();

private:
    friend class SceneLoader;
    struct State;
    // Builds a parsed scene into a new loaded scene; on failure nothing of it stays.
    static void BuildParsed(State& s);
    std::shared_ptr<State> _state;
};

class AssetManager {
public:
    explicit AssetManager(std::string root = "assets",
                          serial::Registry& registry = serial::Registry::Global(), bool useThread = true);
    ~AssetManager();
    AssetManager(const AssetManager&) = delete;
    AssetManager& operator=(const AssetManager&) = delete;

    // Adds the service, reads the catalog (errors go to the log) and hooks the main-thread step into the
    // Input step and the collection step into the Destruction step. Install after scene::Runtime.
    // `displayRoot` is how messages name the folder (the folder as the user gave it); empty: "assets".
    static AssetManager& Install(Engine& engine, std::string root = "assets",
                                 serial::Registry& registry = serial::Registry::Global(),
                                 bool useThread = true, std::string displayRoot = {});

    serial::AssetStore& Store() { return _store; }
    bool Threaded() const { return _threaded; }

    LoadHandle LoadTemplateAsync(const std::string& address);
    scene::SceneObject& Instantiate(const serial::Template& t, scene::SceneObject* parent = nullptr);
    // Finds templates that no handle holds and nothing alive refers to (AssetRef fields of live behaviours
    // and of stored assets), drops them from the cache and queues their trees for destruction. Returns how
    // many were queued. Stored assets (configuration) stay loaded.
    size_t UnloadUnused();
    // Destroys queued template trees for at most `budgetSeconds`; true when nothing is left to do.
    bool CollectStep(double budgetSeconds);
    size_t PendingCollection() const { return _collect.size(); }
    size_t PendingLoads() const { return _ops.size(); }

    // The main-thread step: builds what the loader thread has parsed (or, without threads, parses one job).
    void Update();

    // Reading and parsing a file and what it names, off the main thread where there is one; used by the
    // template loads and by the scene loader.
    std::shared_ptr<detail::ParseJob> StartParse(std::string path);
    bool ParseDone(const detail::ParseJob& job) const;

private:
    void WorkerLoop();
    void RunParse(detail::ParseJob& job);
    void FinishOp(detail::LoadOp& op);

    serial::AssetStore _store;
    bool _threaded;
    std::vector<std::shared_ptr<detail::LoadOp>> _ops; // loads not yet done
    std::deque<std::unique_ptr<serial::Template>> _collect;
    // Handles watch this to know whether the templates they point at still exist.
    std::shared_ptr<const void> _lifetime = std::make_shared<char>(0);

    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::shared_ptr<detail::ParseJob>> _queue; // jobs waiting for the loader thread
    bool _stop = false;
    std::thread _worker;
};

// Reads scenes from files: the build list (assets/build.json: {"scenes": ["scenes/Init.scene.json", ...]},
// index = position, name = file name without ".scene.json") for replacing loads through SceneManager, and
// scenes by name, additively, as asynchronous operations.
class SceneLoader {
public:
    SceneLoader(AssetManager& assets, scene::SceneManager& manager);
    ~SceneLoader();
    SceneLoader(const SceneLoader&) = delete;
    SceneLoader& operator=(const SceneLoader&) = delete;
    // Adds the loader; install after AssetManager and SceneManager. Reads the build list (errors to the log).
    static SceneLoader& Install(Engine& engine);

    // Registers a builder for every scene of the build list with the scene manager.
    bool LoadBuildList(std::string& error);
    // A scene's file: the build list's entry of that name, else scenes/<name>.scene.json.
    bool ScenePath(const std::string& name, std::string& path, int& buildIndex, std::string& error) const;

    // With `activate` false the operation is done once the files are read and parsed; the scene is built
    // by SceneOperation::Activate.
    SceneOperation LoadSceneAdditiveAsync(const std::string& name, bool activate = true);
    SceneOperation UnloadSceneAsync(const std::string& name);
    bool SetActiveScene(const std::string& name);
    scene::Scene* FindLoaded(const std::string& name) const;
    std::vector<scene::Scene*> LoadedScenes() const;

    // Advances the operations; hooked into the Input step.
    void Update();
    // How many root objects an unload destroys per frame.
    size_t UnloadRootsPerFrame = 64;

private:
    struct BuildEntry {
        std::string Name;
        std::string Path;
    };
    AssetManager& _assets;
    scene::SceneManager& _manager;
    std::vector<BuildEntry> _build;
    std::vector<std::shared_ptr<SceneOperation::State>> _ops;
};

// The shorthand the game uses: the installed AssetManager.
struct Assets {
    static LoadHandle LoadTemplateAsync(const std::string& address) {
        return Engine::CurrentService<AssetManager>().LoadTemplateAsync(address);
    }
    static scene::SceneObject& Instantiate(const serial::Template& t, scene::SceneObject* parent = nullptr) {
        return Engine::CurrentService<AssetManager>().Instantiate(t, parent);
    }
    static size_t UnloadUnused() { return Engine::CurrentService<AssetManager>().UnloadUnused(); }
    static bool CollectStep(double budgetSeconds) {
        return Engine::CurrentService<AssetManager>().CollectStep(budgetSeconds);
    }
};

} // namespace wh::assets
