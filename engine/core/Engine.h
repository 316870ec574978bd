// The engine object: the frame loop, the clock and the registry of engine services.
//
// Modules install themselves by registering hooks at named positions of a frame (FrameOrder, over the
// steps of FrameStep) and by adding a service object that the game can fetch by type. The core knows
// none of them: the table of positions is only names and numbers.
#pragma once

#include "engine/core/Clock.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace wh {

enum class FrameStep : uint8_t {
    Input,       // poll input, dispatch pointer events
    PhysicsStep, // behaviours' physics-step callbacks, once per due fixed step
    Simulate,    // the physics simulation, once per due fixed step
    Contacts,    // trigger and collision callbacks, once per due fixed step
    Update,      // before-first-frame, then every-frame callbacks
    Routines,
    Tweens,
    Animation, // animators and particles
    LateUpdate,
    Destruction, // deferred destruction
    Render,
    Count
};

// A hook's place in the frame: its step, and its order among that step's hooks (ascending).
struct FramePosition {
    FrameStep Step;
    int Order = 0;
};

// Where every engine module's hooks run: the one table of frame order. A module adds its hooks only at
// these names, so the order of a whole frame reads here.
struct FrameOrder {
    static constexpr FramePosition AssetLoads{FrameStep::Input, -100};    // finish asynchronous loads
    static constexpr FramePosition BuildListLoads{FrameStep::Input, -90}; // scene loads by build index
    static constexpr FramePosition PointerInput{FrameStep::Input, 0};     // the queue, then dispatch
    static constexpr FramePosition BehaviourPhysicsStep{FrameStep::PhysicsStep, 0};
    static constexpr FramePosition PhysicsSimulate{FrameStep::Simulate, 0};
    static constexpr FramePosition PhysicsContacts{FrameStep::Contacts, 0}; // trigger, collision callbacks
    static constexpr FramePosition BehaviourUpdate{FrameStep::Update, 0};
    static constexpr FramePosition PathFollowers{FrameStep::Update, 100}; // after the behaviours moved
    static constexpr FramePosition Routines{FrameStep::Routines, 0};
    static constexpr FramePosition Tweens{FrameStep::Tweens, 0};
    static constexpr FramePosition Animation{FrameStep::Animation, 0};
    static constexpr FramePosition BehaviourLateUpdate{FrameStep::LateUpdate, 0};
    static constexpr FramePosition DeferredDestruction{FrameStep::Destruction, 0};
    // After deferred destruction, so that a replacing load starts from a settled frame.
    static constexpr FramePosition PendingSceneLoad{FrameStep::Destruction, 100};
    static constexpr FramePosition AssetCollection{FrameStep::Destruction, 200}; // releases, in slices
    static constexpr FramePosition UiLayout{FrameStep::Render, -100};            // before anything draws
    static constexpr FramePosition Draw{FrameStep::Render, 0};
};

class Engine {
public:
    using Hook = std::function<void()>;

    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine most recently created and still alive (engines may die in any order); scene-side code
    // reaches services through it.
    static Engine& Current();
    static bool HasCurrent();
    // The current engine's service T: the one way scene-side code reaches a module. Asserts when there is
    // no engine or it has no T.
    template <class T> static T& CurrentService() {
        T* service = FindCurrentService<T>();
        if (!service) MissingService(__PRETTY_FUNCTION__);
        return *service;
    }
    // The current engine's service T, or null when there is no engine or it has no T.
    template <class T> static T* FindCurrentService() {
        return HasCurrent() ? Current().FindService<T>() : nullptr;
    }

    // Runs one frame whose real duration was `realDeltaSeconds`.
    void Frame(float realDeltaSeconds);

    // Hooks of one step run in ascending `order`, then in registration order. Returns an id. A hook may
    // add and remove hooks: an added one runs from the next time its step comes, a removed one at once no
    // more.
    int AddHook(FrameStep step, Hook hook, int order = 0);
    // The same at a named position of FrameOrder; modules use this one.
    int AddHook(FramePosition at, Hook hook) { return AddHook(at.Step, std::move(hook), at.Order); }
    void RemoveHook(int id);

    Clock& Time() { return _clock; }
    const Clock& Time() const { return _clock; }

    // The frame rate the platform should aim at (-1: the platform's default) and vertical sync.
    int TargetFrameRate = -1;
    bool VSync = true;
    // Set by the game to ask the platform to end the main loop.
    bool QuitRequested = false;

    // A paused engine still draws its frames but advances nothing: no time (scaled or real), input,
    // physics, behaviours, routines, tweens, animation or destruction run, so resuming goes on exactly
    // where the pause began. The platform pauses while the page is hidden or the window has no focus.
    void SetPaused(bool paused);
    bool Paused() const { return _paused; }
    // How many times the engine has been paused: a service that holds state across frames (a held
    // pointer) compares it to learn that a pause came in between.
    uint64_t PauseCount() const { return _pauseCount; }

    // Services: one object per type, owned by the engine and destroyed in reverse order of addition.
    template <class T, class... Args> T& AddService(Args&&... args) {
        auto holder = std::make_unique<ServiceHolder<T>>(std::forward<Args>(args)...);
        T& ref = holder->Value;
        _services.push_back({TypeKey<T>(), std::move(holder)});
        return ref;
    }
    template <class T> T* FindService() {
        for (auto& s : _services)
            if (s.Key == TypeKey<T>()) return &static_cast<ServiceHolder<T>*>(s.Holder.get())->Value;
        return nullptr;
    }
    template <class T> T& Service();

private:
    bool _paused = false;
    uint64_t _pauseCount = 0;

    struct HookEntry {
        int Id;
        int Order;
        Hook Fn;
        bool Removed = false;
    };
    struct ServiceBase {
        virtual ~ServiceBase() = default;
    };
    template <class T> struct ServiceHolder : ServiceBase {
        template <class... Args>
        explicit ServiceHolder(Args&&... args) : Value(std::forward<Args>(args)...) {}
        T Value;
    };
    struct ServiceEntry {
        const void* Key;
        std::unique_ptr<ServiceBase> Holder;
    };
    template <class T> static const void* TypeKey() {
        static const char key = 0;
        return &key;
    }
    // `signature` is a function signature that names the missing type (see Service).
    [[noreturn]] static void MissingService(const char* signature);

    void RunStep(FrameStep step);
    void Insert(FrameStep step, HookEntry entry);

    Clock _clock;
    double _fixedAccumulator = 0;
    std::array<std::vector<HookEntry>, static_cast<size_t>(FrameStep::Count)> _hooks;
    std::vector<ServiceEntry> _services;
    int _nextHookId = 1;
    int _runningStep = -1; // the step whose hooks are running, -1 between steps
    std::vector<std::pair<FrameStep, HookEntry>> _addedWhileRunning;
    bool _removedWhileRunning = false;
};

template <class T> T& Engine::Service() {
    T* service = FindService<T>();
    if (!service) MissingService(__PRETTY_FUNCTION__);
    return *service;
}

} // namespace wh
