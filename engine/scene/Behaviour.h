// Base of every scene-side class: attached to one scene object, driven by the engine's callbacks.
#pragma once

#include "engine/scene/Events.h"
#include "engine/scene/Handle.h"

#include <cstdint>
#include <string_view>

namespace wh::scene {

class Transform;

namespace detail {
// Grows whenever a behaviour is added to an object, in any runtime. With DestroyCount (which grows whenever
// one leaves), code that keeps something of an object's behaviour list knows while the list stays the same.
inline constinit uint64_t BehaviourAdds = 0;
} // namespace detail

class Behaviour {
public:
    // The kinds of behaviour a module picks out of an object's list on every frame: a number compared in
    // place of a dynamic_cast, which costs a walk of the type tree and string compares of type names.
    enum class Family : uint8_t { Other, Ui };

    Behaviour() = default;
    virtual ~Behaviour() = default;
    Behaviour(const Behaviour&) = delete;
    Behaviour& operator=(const Behaviour&) = delete;

    SceneObject& Object() const { return *_object; }
    Transform& GetTransform() const;
    SlotId Id() const { return _id; }

    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const { return _live; }
    // True once Destroy was called on it or on its object.
    bool IsDestroyed() const { return _destroyPending; }

    Family GetFamily() const { return _family; }

    // The registered type name, for files and diagnostics; types outside the registry say "Behaviour".
    virtual std::string_view TypeName() const { return "Behaviour"; }

    // Engine callbacks. Defaults do nothing.
    virtual void OnCreated() {} // once, when the object is first active (after a whole file is built)
    virtual void OnEnabled() {}
    virtual void OnDisabled() {}
    virtual void OnStart() {} // before the first frame in which it is active and enabled
    virtual void OnFrame() {}
    virtual void OnLateFrame() {}
    virtual void OnPhysicsStep() {}
    virtual void OnDestroyed() {}
    virtual void OnTriggerBegin(const TriggerContact&) {}
    virtual void OnTriggerContinue(const TriggerContact&) {}
    virtual void OnTriggerEnd(const TriggerContact&) {}
    virtual void OnCollisionBegin(const CollisionContact&) {}
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerClick(const PointerEvent&) {}
    // Pointer receivers are looked for only among behaviours that say they are one.
    virtual bool ReceivesPointer() const { return false; }

protected:
    explicit Behaviour(Family family) : _family(family) {}

private:
    friend class Runtime;
    friend class SceneObject;

    SceneObject* _object = nullptr;
    SlotId _id;
    uint32_t _listIndex = 0; // position in the runtime's creation-ordered list
    bool _enabled = true;
    bool _created = false;
    bool _live = false; // OnEnabled ran without a matching OnDisabled
    bool _started = false;
    bool _destroyPending = false;
    Family _family = Family::Other;
};

} // namespace wh::scene
