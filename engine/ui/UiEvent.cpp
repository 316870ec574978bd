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
    _listeners.emplace_back(id, std::move(listener));
    return id;
}

void UiEvent::RemoveListener(int id) {
    std::erase_if(_listeners, [id](const auto& l) { return l.first == id; });
}

void UiEvent::Invoke() {
    if (_invoking) {
        Log::Error("UI event invoked again while it runs (an authored call leads back to it); ignored");
        return;
    }
    _invoking = true;
    struct Reset {
        bool& Flag;
        ~Reset() { Flag = false; }
    } reset{_invoking};
    for (size_t i = 0; i < Calls.size(); ++i) {
        // Copied: a call may change this event's list.
        const PersistentCall call = Calls[i];
        scene::Behaviour* target = call.Target.Get();
        if (!target || target->IsDestroyed()) continue;
        bool called = false;
        for (const auto& m : detail::Methods()) {
            if (m.Name != call.Method) continue;
            if (m.Invoker(*target, m.Method.get())) {
                called = true;
                break;
            }
        }
        if (!called)
            Log::Error(Format("UI event: %.*s on object \"%s\" has no event method \"%s\"",
                              static_cast<int>(target->TypeName().size()), target->TypeName().data(),
                              target->Object().Name().c_str(), call.Method.c_str()));
    }
    // A snapshot, so listeners may add or remove listeners while it runs.
    const auto listeners = _listeners;
    for (const auto& l : listeners)
        if (l.second) l.second();
}

} // namespace wh::ui
