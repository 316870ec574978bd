#include "engine/scene/Runtime.h"

#include "engine/core/Assert.h"
#include "engine/core/Engine.h"

#include <algorithm>

namespace wh::scene {

// ---- handle look-ups ------------------------------------------------------------------------------

namespace detail {
SceneObject* LookupObject(SlotId id) {
    const Runtime* runtime = OwnerRegistry::Find<Runtime>(id.Owner);
    return runtime ? runtime->Lookup(id) : nullptr;
}
Behaviour* LookupBehaviour(SlotId id) {
    const Runtime* runtime = OwnerRegistry::Find<Runtime>(id.Owner);
    return runtime ? runtime->LookupBehaviour(id) : nullptr;
}
SlotId IdOf(const SceneObject* object) {
    return object ? object->Id() : SlotId{};
}
SlotId IdOf(const Behaviour* behaviour) {
    return behaviour ? behaviour->Id() : SlotId{};
}
Transform* TransformOf(SceneObject* object) {
    return &object->GetTransform();
}
} // namespace detail

TransformRef::TransformRef(const Transform* transform)
    : _object(transform ? &transform->Object() : nullptr) {}

SceneObject* Runtime::Lookup(SlotId id) const {
    if (id.Owner != _serial.Value()) return nullptr;
    const auto* object = _objects.Find({id.Index, id.Generation});
    return object ? object->get() : nullptr;
}

Behaviour* Runtime::LookupBehaviour(SlotId id) const {
    if (id.Owner != _serial.Value()) return nullptr;
    Behaviour* const* behaviour = _behaviourSlots.Find({id.Index, id.Generation});
    return behaviour ? *behaviour : nullptr;
}

// ---- life of the runtime --------------------------------------------------------------------------

Runtime::Runtime() : _kept(std::make_unique<Scene>("KeptAcrossLoads", -1)) {}

Runtime::~Runtime() {
    ++detail::DestroyCount; // every handle into this runtime reads null from now on
    // Tear down every scene with callbacks, newest first, then the kept objects.
    while (!_scenes.empty()) UnloadScene(*_scenes.back());
    std::vector<SceneObject*> kept = _kept->_roots;
    for (SceneObject* o : kept) DestroyImmediate(*o);
}

Runtime& Runtime::Install(Engine& engine) {
    Runtime& runtime = engine.AddService<Runtime>();
    engine.AddHook(FrameOrder::BehaviourPhysicsStep, [&runtime] { runtime.RunPhysicsStep(); });
    engine.AddHook(FrameOrder::BehaviourUpdate, [&runtime] { runtime.RunUpdate(); });
    engine.AddHook(FrameOrder::BehaviourLateUpdate, [&runtime] { runtime.RunLateUpdate(); });
    engine.AddHook(FrameOrder::DeferredDestruction, [&runtime] { runtime.RunDestruction(); });
    return runtime;
}

// ---- scenes ---------------------------------------------------------------------------------------

Scene& Runtime::CreateScene(std::string name, int buildIndex) {
    _scenes.push_back(std::make_unique<Scene>(std::move(name), buildIndex));
    Scene& scene = *_scenes.back();
    if (!_activeScene) _activeScene = &scene;
    return scene;
}

void Runtime::UnloadScene(Scene& scene) {
    std::vector<SceneObject*> roots = scene._roots;
    for (SceneObject* o : roots) DestroyImmediate(*o);
    auto it = std::find_if(_scenes.begin(), _scenes.end(), [&](const auto& s) { return s.get() == &scene; });
    if (it == _scenes.end()) return;
    _scenes.erase(it);
    if (_activeScene == &scene) _activeScene = _scenes.empty() ? nullptr : _scenes.front().get();
}

SceneObject* Scene::Find(std::string_view name) const {
    for (SceneObject* root : _roots)
        if (root->Name() == name) return root;
    for (SceneObject* root : _roots)
        if (SceneObject* found = root->FindChild(name)) return found;
    return nullptr;
}

void Runtime::AttachRoot(SceneObject& object, Scene& scene) {
    scene._roots.push_back(&object);
    std::vector<SceneObject*> stack{&object};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        o->_scene = &scene;
        for (SceneObject* c : o->_children) stack.push_back(c);
    }
}

void Runtime::DetachFromParentOrScene(SceneObject& object) {
    if (object._parent) {
        std::erase(object._parent->_children, &object);
        object._parent = nullptr;
    } else if (object._scene) {
        std::erase(object._scene->_roots, &object);
    }
}

void Runtime::KeepAcrossLoads(SceneObject& object) {
    SceneObject* root = &object;
    while (root->_parent) root = root->_parent;
    if (root->_scene == _kept.get()) return;
    DetachFromParentOrScene(*root);
    AttachRoot(*root, *_kept);
}

// ---- objects --------------------------------------------------------------------------------------

SceneObject& Runtime::CreateObject(std::string name, SceneObject* parent, Scene* scene) {
    const SlotKey key = _objects.Allocate();
    std::unique_ptr<SceneObject>& slot = _objects.ValueAt(key.Index);
    slot.reset(new SceneObject(*this));
    SceneObject& object = *slot;
    object._name = std::move(name);
    object._id = IdOf(key);
    ++_liveObjects;

    if (parent) {
        parent->_children.push_back(&object);
        object._parent = parent;
        object._scene = parent->_scene;
    } else {
        if (!scene) scene = _activeScene ? _activeScene : &CreateScene("Untitled", -1);
        AttachRoot(object, *scene);
    }
    object.UpdateActiveInHierarchy();
    if (_buildDepth > 0) {
        object._awake = false;
        _builtObjects.push_back(object._id);
    }
    return object;
}

void Runtime::RegisterBehaviour(SceneObject& object, Behaviour& behaviour) {
    const SlotKey key = _behaviourSlots.Allocate();
    _behaviourSlots.ValueAt(key.Index) = &behaviour;
    behaviour._object = &object;
    behaviour._id = IdOf(key);
    behaviour._listIndex = static_cast<uint32_t>(_behaviours.size());
    _behaviours.push_back(&behaviour);
}

void Runtime::Refresh(Behaviour& b) {
    SceneObject& o = *b._object;
    if (!o._awake || b._destroyPending) {
        if (b._live && b._destroyPending) {
            b._live = false;
            b.OnDisabled();
        }
        return;
    }
    if (!b._created && o._activeInHierarchy) {
        b._created = true;
        b.OnCreated();
    }
    const bool shouldLive = o._activeInHierarchy && b._enabled && !b._destroyPending;
    if (shouldLive && !b._live) {
        b._live = true;
        if (!b._started) _pendingStart.push_back(b._id);
        b.OnEnabled();
    } else if (!shouldLive && b._live) {
        b._live = false;
        b.OnDisabled();
    }
}

void Runtime::RefreshTree(SceneObject& object) {
    // Index loops: callbacks may add behaviours or children.
    for (size_t i = 0; i < object._behaviours.size(); ++i) Refresh(*object._behaviours[i]);
    for (size_t i = 0; i < object._children.size(); ++i) RefreshTree(*object._children[i]);
}

void Runtime::BeginBuild() {
    _buildMarks.push_back(_builtObjects.size());
    ++_buildDepth;
}

void Runtime::EndBuild() {
    WH_ASSERT(_buildDepth > 0, "EndBuild without BeginBuild");
    --_buildDepth;
    _buildMarks.pop_back();
    if (_buildDepth > 0) return;
    std::vector<SlotId> built = _spareIds.Take();
    built.swap(_builtObjects);
    for (SlotId id : built)
        if (SceneObject* o = Lookup(id)) o->_awake = true;
    for (SlotId id : built) {
        SceneObject* o = Lookup(id);
        if (!o) continue;
        for (size_t i = 0; i < o->_behaviours.size(); ++i) Refresh(*o->_behaviours[i]);
    }
    _spareIds.Give(built);
}

void Runtime::AbortBuild() {
    WH_ASSERT(_buildDepth > 0, "AbortBuild without BeginBuild");
    const size_t mark = _buildMarks.back();
    _buildMarks.pop_back();
    --_buildDepth;
    // Newest first, so children go before the roots that own them.
    for (size_t i = _builtObjects.size(); i > mark; --i) {
        if (SceneObject* o = Lookup(_builtObjects[i - 1])) {
            MarkDestroyed(*o);
            FreeTree(*o);
        }
    }
    _builtObjects.resize(mark);
}

// ---- destruction ----------------------------------------------------------------------------------

void Runtime::MarkDestroyed(SceneObject& object) {
    ++detail::DestroyCount;
    std::vector<SceneObject*> tree = _spareTrees.Take();
    CollectTree(object, tree);
    for (SceneObject* o : tree) {
        o->_destroyPending = true;
        for (auto& b : o->_behaviours) b->_destroyPending = true;
    }
    _spareTrees.Give(tree);
    object.UpdateActiveInHierarchy();
    RefreshTree(object);
}

void Runtime::Destroy(SceneObject& object) {
    if (object._destroyPending) return;
    MarkDestroyed(object);
    _destroyQueue.push_back(&object);
}

void Runtime::Destroy(Behaviour& behaviour) {
    if (behaviour._destroyPending) return;
    ++detail::DestroyCount;
    behaviour._destroyPending = true;
    Refresh(behaviour);
    _behaviourDestroyQueue.push_back(behaviour._id);
}

void Runtime::DestroyImmediate(SceneObject& object) {
    if (!object._destroyPending) MarkDestroyed(object);
    std::erase(_destroyQueue, &object);
    FreeTree(object);
}

void Runtime::CollectTree(SceneObject& object, std::vector<SceneObject*>& out) {
    out.push_back(&object);
    for (SceneObject* c : object._children) CollectTree(*c, out);
}

void Runtime::ReleaseBehaviourSlot(Behaviour& b) {
    ++detail::DestroyCount;
    _behaviours[b._listIndex] = nullptr;
    _hasNullBehaviours = true;
    _behaviourSlots.ValueAt(b._id.Index) = nullptr;
    _behaviourSlots.FreeAt(b._id.Index);
}

void Runtime::FreeTree(SceneObject& root) {
    // Two phases: every OnDestroyed of the tree runs while the whole tree still exists, then memory goes.
    std::vector<SceneObject*> tree = _spareTrees.Take();
    CollectTree(root, tree);
    std::vector<SlotId> ids = _spareIds.Take();
    for (SceneObject* o : tree) ids.push_back(o->_id);
    for (SlotId id : ids) {
        SceneObject* o = Lookup(id);
        if (!o) continue;
        for (size_t i = 0; i < o->_behaviours.size(); ++i) {
            Behaviour& b = *o->_behaviours[i];
            if (b._created) {
                b._created = false;
                b.OnDestroyed();
            }
        }
    }
    _spareIds.Give(ids);
    // A callback may have re-parented part of the tree away; free only what still hangs under the root.
    tree.clear();
    CollectTree(root, tree);
    DetachFromParentOrScene(root);
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        SceneObject& o = **it;
        for (auto& b : o._behaviours) ReleaseBehaviourSlot(*b);
        o._behaviours.clear();
        o._children.clear();
        std::erase(_destroyQueue, &o);
        // Out of its slot before it dies: a destructor that creates an object may take the slot at once.
        ++detail::DestroyCount;
        std::unique_ptr<SceneObject> dead = std::move(_objects.ValueAt(o._id.Index));
        _objects.FreeAt(o._id.Index);
        --_liveObjects;
        dead.reset();
    }
    _spareTrees.Give(tree);
}

void Runtime::RunDestruction() {
    // Callbacks may destroy more; loop until both queues stay empty.
    while (!_destroyQueue.empty() || !_behaviourDestroyQueue.empty()) {
        std::vector<SlotId> behaviours = _spareIds.Take();
        behaviours.swap(_behaviourDestroyQueue);
        for (SlotId id : behaviours) {
            Behaviour* b = LookupBehaviour(id);
            if (!b) continue;
            if (b->_created) {
                b->_created = false;
                b->OnDestroyed();
            }
            SceneObject& o = *b->_object;
            ReleaseBehaviourSlot(*b);
            auto it = std::find_if(o._behaviours.begin(), o._behaviours.end(),
                                   [b](const auto& p) { return p.get() == b; });
            if (it != o._behaviours.end()) o._behaviours.erase(it);
        }
        _spareIds.Give(behaviours);
        if (!_destroyQueue.empty()) {
            SceneObject* o = _destroyQueue.front();
            FreeTree(*o); // removes itself and its subtree from the queue
        }
    }
    if (_iterating == 0) CompactBehaviours();
}

void Runtime::CompactBehaviours() {
    if (!_hasNullBehaviours) return;
    size_t out = 0;
    for (Behaviour* b : _behaviours) {
        if (!b) continue;
        b->_listIndex = static_cast<uint32_t>(out);
        _behaviours[out++] = b;
    }
    _behaviours.resize(out);
    _hasNullBehaviours = false;
}

// ---- frame steps ----------------------------------------------------------------------------------

void Runtime::ProcessStarts() {
    if (_pendingStart.empty()) return;
    _startScratch.clear();
    _startScratch.swap(_pendingStart);
    for (SlotId id : _startScratch) {
        Behaviour* b = LookupBehaviour(id);
        if (b && b->_live && !b->_started) {
            b->_started = true;
            b->OnStart();
        }
    }
    _startScratch.clear();
}

void Runtime::RunPhysicsStep() {
    ProcessStarts();
    ++_iterating;
    for (size_t i = 0; i < _behaviours.size(); ++i) {
        Behaviour* b = _behaviours[i];
        if (b && b->_live && b->_started) b->OnPhysicsStep();
    }
    --_iterating;
}

void Runtime::RunUpdate() {
    ProcessStarts();
    ++_iterating;
    for (size_t i = 0; i < _behaviours.size(); ++i) {
        Behaviour* b = _behaviours[i];
        if (b && b->_live && b->_started) b->OnFrame();
    }
    --_iterating;
}

void Runtime::RunLateUpdate() {
    ++_iterating;
    for (size_t i = 0; i < _behaviours.size(); ++i) {
        Behaviour* b = _behaviours[i];
        if (b && b->_live && b->_started) b->OnLateFrame();
    }
    --_iterating;
}

// ---- SceneObject and Behaviour members that need the runtime ------------------------------------------

SceneObject::~SceneObject() = default;

Behaviour& SceneObject::AddBehaviour(std::unique_ptr<Behaviour> behaviour) {
    WH_ASSERT(behaviour != nullptr, "null behaviour");
    Behaviour& ref = *behaviour;
    ++detail::BehaviourAdds;
    _behaviours.push_back(std::move(behaviour));
    Runtime& runtime = *_runtime;
    runtime.RegisterBehaviour(*this, ref);
    if (_destroyPending) ref._destroyPending = true;
    runtime.Refresh(ref);
    return ref;
}

void SceneObject::UpdateActiveInHierarchy() {
    _activeInHierarchy = _activeSelf && !_destroyPending && (!_parent || _parent->_activeInHierarchy);
    for (SceneObject* c : _children) c->UpdateActiveInHierarchy();
}

void SceneObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    UpdateActiveInHierarchy();
    _runtime->RefreshTree(*this);
}

void SceneObject::SetParent(SceneObject* parent, bool worldPositionStays) {
    if (parent == _parent) return;
    for (SceneObject* p = parent; p; p = p->_parent)
        WH_ASSERT(p != this, "an object cannot become its own ancestor");
    WH_ASSERT(parent == nullptr || parent->_runtime == _runtime, "a parent from another scene runtime");
    Runtime& runtime = *_runtime;
    const Vector3 position = _transform.Position();
    const Quaternion rotation = _transform.Rotation();
    const Vector3 scale = _transform.LossyScale();
    runtime.DetachFromParentOrScene(*this);
    if (parent) {
        parent->_children.push_back(this);
        _parent = parent;
        // A tree shares its root's scene, so a move inside one scene (objects moved between folders every
        // frame of play) has nothing to update and allocates nothing.
        if (_scene != parent->_scene) {
            std::vector<SceneObject*> stack{this};
            while (!stack.empty()) {
                SceneObject* o = stack.back();
                stack.pop_back();
                o->_scene = parent->_scene;
                for (SceneObject* c : o->_children) stack.push_back(c);
            }
        }
    } else {
        Scene* scene = _scene ? _scene : runtime.ActiveScene();
        runtime.AttachRoot(*this, scene ? *scene : runtime.CreateScene("Untitled", -1));
    }
    _transform.MarkDirty();
    if (worldPositionStays) {
        _transform.SetPosition(position);
        _transform.SetRotation(rotation);
        const Vector3 parentScale = parent ? parent->_transform.LossyScale() : Vector3(1, 1, 1);
        auto safeDiv = [](float a, float b) { return b != 0 ? a / b : a; };
        _transform.SetLocalScale({safeDiv(scale.x, parentScale.x), safeDiv(scale.y, parentScale.y),
                                  safeDiv(scale.z, parentScale.z)});
    }
    const bool wasActive = _activeInHierarchy;
    UpdateActiveInHierarchy();
    if (wasActive != _activeInHierarchy) runtime.RefreshTree(*this);
}

SceneObject* SceneObject::FindChild(std::string_view name) const {
    for (SceneObject* c : _children)
        if (c->_name == name) return c;
    for (SceneObject* c : _children)
        if (SceneObject* found = c->FindChild(name)) return found;
    return nullptr;
}

Transform& Behaviour::GetTransform() const {
    return _object->GetTransform();
}

void Behaviour::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    if (_object) _object->GetRuntime().Refresh(*this);
}

} // namespace wh::scene
