#include "engine/ui/UiEvent.h"

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"

#include <memory>

namespace wh::ui {
namespace detail {
namespace {
struct EventMethod {
    std::string Name;
    MethodInvoker Invoker;
    std::shared_ptr<const void> Method;
};
std::vector<EventMethod>& Methods() {
    static std::vector<EventMethod> methods;
    return methods;
}
} // namespace

void AddEventMethod(std::string name, MethodInvoker invoker, std::shared_ptr<const void> method) {
    // Registering the same type's method again (a second registry, a test) replaces the first.
    for (auto& m : Methods())
        if (m.Name == name && m.Invoker == invoker) {
            m.Method = std::move(method);
            return;
        }
    Methods().push_back({std::move(name), invoker, std::move(method)});
}
} // namespace detail

int UiEvent::AddListener(std::function<void()> listener) {
    const int id = _nextId++;
    // While invoking, the list must not grow under the running listener (it would be moved mid-call).
    (_invoking ? _added : _listeners).push_back({id, std::move(listener)});
    return id;
}

void UiEvent::RemoveListener(int id) {
    std::erase_if(_added, [id](const Listener& l) { return l.Id == id; });
    if (!_invoking) {
        std::erase_if(_listeners, [id](const Listener& l) { return l.Id == id; });
        return;
    }
    for (Listener& l : _listeners)
        if (l.Id == id) {
            l.Removed = true;
            _removedWhileInvoking = true;
        }
}

void UiEvent::RemoveAllListeners() {
    _added.clear();
    if (!_invoking) {
        _listeners.clear();
        return;
    }
    for (Listener& l : _listeners) l.Removed = true;
    _removedWhileInvoking = true;
}

size_t UiEvent::ListenerCount() const {
    size_t n = _added.size();
    for (const Listener& l : _listeners)
        if (!l.Removed) ++n;
    return n;
}

void UiEvent::Invoke() {
    if (_invoking) {
        Log::Error("UI event invoked again while it runs (an authored call leads back to it); ignored");
        return;
    }
    _invoking = true;
    struct Reset {
        UiEvent& Event;
        ~Reset() {
            Event._invoking = false;
            if (Event._removedWhileInvoking)
                std::erase_if(Event._listeners, [](const Listener& l) { return l.Removed; });
            Event._removedWhileInvoking = false;
            for (Listener& l : Event._added) Event._listeners.push_back(std::move(l));
            Event._added.clear();
        }
    } reset{*this};
    // Index loops without copies, so a click allocates nothing; calls may add authored calls and
    // listeners, and what they add waits for the next invocation.
    const size_t callCount = Calls.size();
    for (size_t i = 0; i < callCount && i < Calls.size(); ++i) {
        scene::Behaviour* target = Calls[i].Target.Get();
        if (!target || target->IsDestroyed()) continue;
        const detail::EventMethod* found = nullptr;
        for (const auto& m : detail::Methods())
            if (m.Name == Calls[i].Method && m.Invoker(*target, nullptr)) {
                found = &m;
                break;
            }
        if (!found) {
            Log::Error(Format("UI event: %.*s on object \"%s\" has no event method \"%s\"",
                              static_cast<int>(target->TypeName().size()), target->TypeName().data(),
                              target->Object().Name().c_str(), Calls[i].Method.c_str()));
            continue;
        }
        found->Invoker(*target, found->Method.get());
    }
    for (size_t i = 0; i < _listeners.size(); ++i)
        if (!_listeners[i].Removed && _listeners[i].Fn) _listeners[i].Fn();
}

} // namespace wh::ui
