// A node of a scene: name, active flag, layer, transform, children and behaviours.
#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Transform.h"

#include <memory>
#include <string>
#include <vector>

namespace wh::scene {

class Runtime;
class Scene;

// The runtime creates objects through the private constructor and owns them. The parent, child and
// scene pointers own nothing, while the behaviours belong to the object.
class SceneObject {
public:
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    SlotId Id() const { return _id; }
    ObjectRef Handle() const { return ObjectRef(this); }

    bool ActiveSelf() const { return _activeSelf; }
    // A stored flag, so reading it walks no parents. It can be false while ActiveSelf is true,
    // when an ancestor is inactive.
    bool ActiveInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);
    bool IsDestroyed() const { return _destroyPending; }

    int Layer() const { return _layer; }
    // The layer isn't part of the matrix, so the transform's version stays as it is and the
    // watcher is told directly. Children keep their own layers.
    void SetLayer(int layer) {
        _layer = layer;
        _transform.TellWatcher();
    }

    Transform& GetTransform() { return _transform; }
    const Transform& GetTransform() const { return _transform; }

    SceneObject* Parent() const { return _parent; }
    const std::vector<SceneObject*>& Children() const { return _children; }
    void SetParent(SceneObject* parent, bool worldPositionStays = true);
    // The first descendant (depth first) with this name, or null.
    SceneObject* FindChild(std::string_view name) const;
    Scene* GetScene() const { return _scene; }
    // The runtime that owns the object (it outlives the object).
    Runtime& GetRuntime() const { return *_runtime; }

    template <class T, class... Args> T& AddComponent(Args&&... args) {
        auto behaviour = std::make_unique<T>(std::forward<Args>(args)...);
        // Taken before the move empties the pointer. Moving ownership doesn't move the behaviour
        // itself, so the reference still names it.
        T& ref = *behaviour;
        AddBehaviour(std::move(behaviour));
        return ref;
    }
    Behaviour& AddBehaviour(std::unique_ptr<Behaviour> behaviour);

    // Returns the first match in list order. T may be a base class or interface, as the cast is
    // dynamic. Behaviours waiting for destruction are skipped, but disabled ones aren't.
    template <class T> T* GetComponent() const {
        for (const auto& b : _behaviours)
            if (auto* t = dynamic_cast<T*>(b.get()); t && !b->_destroyPending) return t;
        return nullptr;
    }
    // Appends to `out` without clearing it, which lets GetComponentsInChildren gather a whole tree
    // into one list.
    template <class T> void GetComponents(std::vector<T*>& out) const {
        for (const auto& b : _behaviours)
            if (auto* t = dynamic_cast<T*>(b.get()); t && !b->_destroyPending) out.push_back(t);
    }
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        // An inactive object ends the search for its whole subtree, since its descendants are
        // inactive in the hierarchy too.
        if (!includeInactive && !_activeInHierarchy) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (SceneObject* c : _children)
            if (T* t = c->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy) return;
        GetComponents(out);
        for (SceneObject* c : _children) c->GetComponentsInChildren(out, includeInactive);
    }
    // Starts at this object, not at its parent, and ignores the active flags.
    template <class T> T* GetComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->_parent)
            if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    // Unlike GetComponent, this includes behaviours waiting for destruction.
    const std::vector<std::unique_ptr<Behaviour>>& Behaviours() const { return _behaviours; }

private:
    friend class Runtime;
    friend class Transform;
    // The transform receives a reference to a half-built object, which works because its
    // constructor just stores the address.
    explicit SceneObject(Runtime& runtime) : _transform(*this), _runtime(&runtime) {}

    void UpdateActiveInHierarchy();

    std::string _name;
    SlotId _id;
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    bool _destroyPending = false;
    bool _awake = true; // false while the build that created it is open
    int _layer = 0;
    Transform _transform;
    SceneObject* _parent = nullptr;
    std::vector<SceneObject*> _children;
    std::vector<std::unique_ptr<Behaviour>> _behaviours;
    Scene* _scene = nullptr;
    Runtime* _runtime;
};

} // namespace wh::scene
