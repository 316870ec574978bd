// An event with listeners added in code and calls authored in files.
//
// An authored call names a target behaviour and a method registered with RegisterEventMethod, so screens
// can bind, for example, a show event to a label's refresh without code. Copying an event (templates)
// copies the authored calls only; listeners added in code stay with the original.
#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/Handle.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace wh::ui {

struct PersistentCall {
    scene::Ref<scene::Behaviour> Target;
    std::string Method;
};

class UiEvent {
public:
    UiEvent() = default;
    UiEvent(const UiEvent& other) : Calls(other.Calls) {}
    UiEvent& operator=(const UiEvent& other) {
        Calls = other.Calls;
        return *this;
    }

    std::vector<PersistentCall> Calls;

    // Returns an id for RemoveListener.
    int AddListener(std::function<void()> listener);
    void RemoveListener(int id);
    void RemoveAllListeners();
    size_t ListenerCount() const;

    // Authored calls first, in order, then code listeners in the order they were added. A call whose
    // target is gone is skipped; one naming a method its target lacks is logged as an error. An event
    // invoked again from inside its own invocation (a call chain leading back to it) logs an error and
    // does nothing the second time.
    void Invoke();

private:
    struct Listener {
        int Id;
        std::function<void()> Fn;
        bool Removed = false; // set while invoking: a listener may remove itself, so it is not destroyed then
    };
    bool _invoking = false;
    bool _removedWhileInvoking = false;
    std::vector<Listener> _listeners;
    std::vector<Listener> _added; // added while invoking: they join when the invocation ends
    int _nextId = 1;
};

namespace detail {
// Calls `method` on `target` when the target has the method's type; with a null method, only tests that.
using MethodInvoker = bool (*)(scene::Behaviour& target, const void* method);
void AddEventMethod(std::string name, MethodInvoker invoker, std::shared_ptr<const void> method);
} // namespace detail

// Makes `method` callable from authored events under `name` (on targets of type T or derived from it).
// Called once at start-up, next to the type's registration.
template <class T> void RegisterEventMethod(std::string name, void (T::*method)()) {
    using M = void (T::*)();
    detail::AddEventMethod(
        std::move(name),
        [](scene::Behaviour& target, const void* m) {
            T* t = dynamic_cast<T*>(&target);
            if (!t) return false;
            if (m) (t->*(*static_cast<const M*>(m)))();
            return true;
        },
        std::make_shared<M>(method));
}

} // namespace wh::ui
