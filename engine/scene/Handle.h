// Weak handles to scene objects, transforms and behaviours: an index and a generation, like an entity.
// A handle whose target was destroyed reads as null, so nothing scene-side ever holds a dangling pointer.
#pragma once

#include <cstdint>
#include <type_traits>

namespace wh::scene {

class SceneObject;
class Transform;
class Behaviour;

struct SlotId {
    uint32_t Index = 0;
    uint32_t Generation = 0; // 0 is never a live generation: a default SlotId is null
    friend bool operator==(const SlotId&, const SlotId&) = default;
    bool IsNull() const { return Generation == 0; }
};

namespace detail {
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

    T* Get() const { return static_cast<T*>(detail::LookupBehaviour(_id)); }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    SlotId Id() const { return _id; }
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
