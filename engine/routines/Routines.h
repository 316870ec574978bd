// Timed routines owned by a behaviour: code that waits seconds (scaled or real time) or a frame between
// its steps. Stepped once per frame in FrameStep::Routines, after the behaviours' frame callbacks.
//
// Two shapes, one runner:
//   a chain   routines.Start(owner).Wait(0.89f).Then([] { ... });           (runs as it is built)
//   a step    routines.Start(owner, [state]() mutable -> Wait { ...; return Wait::Frame(); });
// A step routine's function runs at once and then each time the wait it returned has passed, until it
// returns Wait::Done(). Everything up to the first wait runs inside Start, as callers expect of a routine
// (a transition of length 0 finishes in the same call). A wait of 0 seconds or one frame ends in the next
// frame's step. A routine stops for good when stopped by handle or when its owner is destroyed; it never
// runs again after either.
//
// Plain step objects rather than C++ coroutines: the web toolchain only has <experimental/coroutine>.
#pragma once

#include "engine/core/OwnerRegistry.h"
#include "engine/core/SlotMap.h"
#include "engine/scene/Handle.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace wh {
class Engine;
struct Clock;
} // namespace wh

namespace wh::routines {

struct Wait {
    enum class Kind : uint8_t { Done, Frame, Seconds, RealSeconds };
    Kind Type = Kind::Done;
    float Seconds = 0;

    static Wait Done() { return {}; }
    static Wait Frame() { return {Kind::Frame, 0}; }
    static Wait ForSeconds(float s) { return {Kind::Seconds, s}; } // scaled game time
    static Wait ForRealSeconds(float s) {
        return {Kind::RealSeconds, s};
    } // real time, ignores the time scale
    static Wait For(float s, bool realTime) { return realTime ? ForRealSeconds(s) : ForSeconds(s); }
};

struct RoutineId {
    uint32_t Index = 0;
    uint32_t Generation = 0; // 0: null
    uint32_t Owner = 0;      // the serial of the runner that started it
    bool IsNull() const { return Generation == 0; }
    friend bool operator==(const RoutineId&, const RoutineId&) = default;
};

class RoutineRunner;

// A handle to a running routine; the chain builders apply to chain routines. It reads as stopped once the
// routine ended or its runner is gone.
class Routine {
public:
    Routine() = default;
    explicit Routine(RoutineId id) : _id(id) {}

    Routine& Wait(float seconds);
    Routine& WaitRealtime(float seconds);
    Routine& WaitFrame();
    Routine& Then(std::function<void()> action);

    void Stop();
    bool IsRunning() const;
    RoutineId Id() const { return _id; }

private:
    RoutineRunner* Runner() const { return OwnerRegistry::Find<RoutineRunner>(_id.Owner); }
    RoutineId _id;
};

class RoutineRunner {
public:
    explicit RoutineRunner(const Clock& clock);
    ~RoutineRunner();
    RoutineRunner(const RoutineRunner&) = delete;
    RoutineRunner& operator=(const RoutineRunner&) = delete;

    static RoutineRunner& Install(Engine& engine);

    Routine Start(const scene::Behaviour& owner, std::function<routines::Wait()> step);
    Routine Start(const scene::Behaviour& owner);

    void Stop(RoutineId id);
    bool IsRunning(RoutineId id) const;
    int StopAll(const scene::Behaviour& owner);
    size_t RunningCount() const;

    // Runs every routine whose wait has passed; called by the engine's Routines step.
    void Step();

private:
    friend class Routine;
    struct ChainItem {
        routines::Wait Pause; // Kind::Done: an action
        std::function<void()> Action;
    };
    struct Record {
        uint32_t Index = 0;
        bool Stopped = false;
        bool IsChain = false;
        bool Waiting = false;
        scene::Ref<scene::Behaviour> Owner;
        std::function<routines::Wait()> StepFn;
        std::vector<ChainItem> Chain;
        size_t Cursor = 0;
        routines::Wait Current;
        double Until = 0;
        uint64_t WaitFrame = 0;
    };

    Record* Find(RoutineId id);
    const Record* Find(RoutineId id) const;
    Record& Allocate(const scene::Behaviour& owner);
    void BeginWait(Record& r, routines::Wait w);
    bool WaitOver(const Record& r) const;
    bool OwnerGone(const Record& r) const;
    // Runs the routine until it waits or ends; `building`: a chain still being built does not end.
    void Pump(Record& r, bool building);
    void Release(Record& r);
    RoutineId IdOf(const Record& r) const {
        return {r.Index, _records.GenerationAt(r.Index), _serial.Value()};
    }

    // First member: the runner stays listed (its handles resolve) until the end of its destruction.
    OwnerSerial _serial{this};
    const Clock& _clock;
    SlotMap<Record, SlotStorage::Stable> _records; // stable addresses: steps may start routines
    std::vector<uint32_t> _active;                 // start order
};

} // namespace wh::routines
