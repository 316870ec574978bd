// Weak handles to scene objects, transforms and behaviours: an index, a generation and the serial of the
// runtime that made the target, like an entity. A handle finds its target in its own runtime, never in
// whichever is current; once the target or its runtime is gone it reads as null, so nothing scene-side
// ever holds a dangling pointer or reaches into a newer runtime.
#pragma once

#include "engine/core/Assert.h"

#include <cstdint>
#include <type_traits>

namespace wh::scene {

class SceneObject;
class Transform;
class Behaviour;

struct SlotId {
    uint32_t Index = 0;
    uint32_t Generation = 0; // 0 is never a live generation: a default SlotId is null
    uint32_t Owner = 0;      // the serial of the runtime that made the target
    friend bool operator==(const SlotId&, const SlotId&) = default;
    bool IsNull() const { return Generation == 0; }
};

namespace detail {
// Grows whenever a scene object or a behaviour is marked destroyed or freed, in any runtime, or a runtime
// goes. While it keeps its value, a pointer once found through a handle still names that handle's live
// target, and the target's IsDestroyed still reads as it did, so a hot loop may keep the pointer instead of
// looking the handle up again. Main thread only, like every handle.
inline constinit uint64_t DestroyCount = 0;
SceneObject* LookupObject(SlotId id);
Behaviour* LookupBehaviour(SlotId id);
SlotId IdOf(const SceneObject* object);
SlotId IdOf(const Behaviour* behaviour);
Transform* TransformOf(SceneObject* object);
} // namespace detail

class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(const SceneObject* object) : _id(detail::IdOf(object)) {} // NOLINT: implicit by design
    ObjectRef(SceneObject& object) : _id(detail::IdOf(&object)) {}      // NOLINT

    SceneObject* Get() const { return detail::LookupObject(_id); }
    SceneObject* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    SlotId Id() const { return _id; }
    // A handle to whatever the id names; for code that holds ids, not objects.
    static ObjectRef FromId(SlotId id) {
        ObjectRef r;
        r._id = id;
        return r;
    }
    friend bool operator==(const ObjectRef&, const ObjectRef&) = default;

private:
    SlotId _id;
};

// A transform is part of its object, so its handle is the object's.
class TransformRef {
public:
    TransformRef() = default;
    TransformRef(const Transform* transform);                    // NOLINT
    TransformRef(const SceneObject* object) : _object(object) {} // NOLINT
    explicit TransformRef(ObjectRef object) : _object(object) {}

    Transform* Get() const {
        SceneObject* o = _object.Get();
        return o ? detail::TransformOf(o) : nullptr;
    }
    Transform* operator->() const { return Get(); }
    explicit operator bool() const { return _object.Get() != nullptr; }
    ObjectRef Object() const { return _object; }
    friend bool operator==(const TransformRef&, const TransformRef&) = default;

private:
    ObjectRef _object;
};

template <class T> class Ref {
public:
    Ref() = default;
    Ref(const T* behaviour) : _id(detail::IdOf(behaviour)) {} // NOLINT: implicit by design
    template <class U>
    Ref(const Ref<U>& other) requires std::is_convertible_v<U*, T*> : _id(other.Id()) {} // NOLINT

    T* Get() const {
        Behaviour* behaviour = detail::LookupBehaviour(_id);
#ifndef NDEBUG
        // FromId can aim a handle at a behaviour of another type; a static_cast would hand out a wrong T*.
        WH_ASSERT(behaviour == nullptr || dynamic_cast<T*>(behaviour) != nullptr,
                  "a behaviour handle aims at a behaviour of another type");
#endif
        return static_cast<T*>(behaviour);
    }
    T* operator->() const {
        return Get();
    }
    explicit operator bool() const {
        return Get() != nullptr;
    }
    SlotId Id() const {
        return _id;
    }
    // For loaders and the template copier, which re-target references by id.
    static Ref FromId(SlotId id) {
        Ref r;
        r._id = id;
        return r;
    }
    friend bool operator==(const Ref&, const Ref&) = default;

private:
    SlotId _id;
};

} // namespace wh::scene
