// The scene runtime: owns every scene object, runs the behaviours' callbacks at their frame steps and
// carries out deferred destruction. One per engine; installed as an engine service.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/OwnerRegistry.h"
#include "engine/core/SlotMap.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wh {
class Engine;
}

namespace wh::scene {

class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // Adds the runtime to the engine and hooks it into the frame.
    static Runtime& Install(Engine& engine);
    // The serial every handle into this runtime carries.
    uint32_t Serial() const { return _serial.Value(); }

    // A new active object, a root of `scene` (the active scene when null) unless `parent` is given.
    SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr, Scene* scene = nullptr);

    // Deferred to the end of the frame; the object (or behaviour) is inactive at once.
    void Destroy(SceneObject& object);
    void Destroy(Behaviour& behaviour);
    // Destroys at once, with the OnDestroyed callbacks; for tear-down paths, never from inside a callback
    // of the object being destroyed.
    void DestroyImmediate(SceneObject& object);

    // Moves a root object to the scene that survives every replacing load.
    void KeepAcrossLoads(SceneObject& object);

    // While a build is open, new behaviours get no callbacks; closing the outermost build wakes every
    // object created during it (created, then enabled), in creation order. Loaders and the template copier
    // build whole trees this way so that callbacks see fully set fields and references.
    void BeginBuild();
    void EndBuild();
    bool Building() const { return _buildDepth > 0; }
    // Abandons a build: destroys every object created since BeginBuild without any callback.
    void AbortBuild();

    // Scenes. The kept scene is always present and is not in LoadedScenes.
    Scene& CreateScene(std::string name, int buildIndex);
    // Destroys every object of the scene at once and removes it from the list.
    void UnloadScene(Scene& scene);
    Scene* ActiveScene() const { return _activeScene; }
    void SetActiveScene(Scene& scene) { _activeScene = &scene; }
    const std::vector<std::unique_ptr<Scene>>& LoadedScenes() const { return _scenes; }
    Scene& KeptScene() { return *_kept; }

    // The frame steps, called by the engine's hooks (public for tests that drive them by hand).
    void RunPhysicsStep();
    void RunUpdate();
    void RunLateUpdate();
    void RunDestruction();

    size_t ObjectCount() const { return _liveObjects; }
    // Every live behaviour in creation order (entries may be null while a frame is running).
    const std::vector<Behaviour*>& AllBehaviours() const { return _behaviours; }

    // Handle look-ups.
    SceneObject* Lookup(SlotId id) const;
    Behaviour* LookupBehaviour(SlotId id) const;

private:
    friend class SceneObject;
    friend class Behaviour;

    // Emptied work lists kept for their capacity. The paths that use them may re-enter themselves through
    // callbacks (an OnCreated that instantiates, an OnDestroyed that destroys), so each call borrows its own.
    template <class T> class SparePool {
    public:
        std::vector<T> Take() {
            if (_spare.empty()) return {};
            std::vector<T> list = std::move(_spare.back());
            _spare.pop_back();
            return list;
        }
        void Give(std::vector<T>& list) {
            list.clear();
            _spare.push_back(std::move(list));
        }

    private:
        std::vector<std::vector<T>> _spare;
    };

    void RegisterBehaviour(SceneObject& object, Behaviour& behaviour);
    // Brings the behaviour's callbacks in line with its object's activity and its enabled flag.
    void Refresh(Behaviour& behaviour);
    void RefreshTree(SceneObject& object);
    void MarkDestroyed(SceneObject& object);
    void FreeTree(SceneObject& object);
    void CollectTree(SceneObject& object, std::vector<SceneObject*>& out);
    void ReleaseBehaviourSlot(Behaviour& behaviour);
    void ProcessStarts();
    void DetachFromParentOrScene(SceneObject& object);
    void AttachRoot(SceneObject& object, Scene& scene);
    void CompactBehaviours();

    SlotId IdOf(SlotKey key) const { return {key.Index, key.Generation, _serial.Value()}; }

    // First member: the runtime stays listed (handles resolve) until the very end of its destruction.
    OwnerSerial _serial{this};
    SlotMap<std::unique_ptr<SceneObject>> _objects;
    SlotMap<Behaviour*> _behaviourSlots;
    std::vector<Behaviour*> _behaviours; // creation order
    std::vector<SlotId> _pendingStart;
    std::vector<SlotId> _startScratch;
    std::vector<SceneObject*> _destroyQueue;
    std::vector<SlotId> _behaviourDestroyQueue;
    SparePool<SlotId> _spareIds;
    SparePool<SceneObject*> _spareTrees;
    std::vector<SlotId> _builtObjects; // created while a build is open
    std::vector<size_t> _buildMarks;   // _builtObjects size at each open BeginBuild
    std::vector<std::unique_ptr<Scene>> _scenes;
    std::unique_ptr<Scene> _kept;
    Scene* _activeScene = nullptr;
    size_t _liveObjects = 0;
    int _buildDepth = 0;
    int _iterating = 0; // >0 while a callback loop walks _behaviours
    bool _hasNullBehaviours = false;
};

// Shorthands: a new object in its parent's runtime (the current one for a root); destruction in the
// target's own runtime.
inline SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr) {
    Runtime& runtime = parent ? parent->GetRuntime() : Engine::CurrentService<Runtime>();
    return runtime.CreateObject(std::move(name), parent);
}
inline void Destroy(SceneObject& object) {
    object.GetRuntime().Destroy(object);
}
inline void Destroy(Behaviour& behaviour) {
    behaviour.Object().GetRuntime().Destroy(behaviour);
}

} // namespace wh::scene
