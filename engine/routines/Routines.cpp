/*
 * Runs work spread over frames on behalf of behaviours, either as a step function called again
 * after each wait or as a chain of waits and actions. Records live in a pool and are visited
 * through a list of active indices; handles refer to them by id. Starting a step routine or
 * appending to a chain pumps it at once, and the per-frame step pumps the rest. Stopping only
 * marks a record, and the end of the step is where marked records are released.
 */
#include "engine/routines/Routines.h"

#include "engine/core/Assert.h"
#include "engine/core/Engine.h"
#include "engine/scene/Behaviour.h"

namespace wh::routines {

namespace {
// Frame times are sums of float deltas: a wait of 0.5 s after five 0.1 s frames must be over.
constexpr double TimeTolerance = 1e-6;
} // namespace

RoutineRunner::RoutineRunner(const Clock& clock) : _clock(clock) {
    _records.ReserveFree(64);
    _active.reserve(64);
}

RoutineRunner::~RoutineRunner() = default;

RoutineRunner& RoutineRunner::Install(Engine& engine) {
    RoutineRunner& r = engine.AddService<RoutineRunner>(engine.Time());
    engine.AddHook(FrameOrder::Routines, [&r] { r.Step(); });
    return r;
}

// An id issued by another runner fails the owner check, and one whose slot has been reused fails
// on its generation, so stale handles find nothing.
RoutineRunner::Record* RoutineRunner::Find(RoutineId id) {
    return id.Owner == _serial.Value() ? _records.Find({id.Index, id.Generation}) : nullptr;
}

const RoutineRunner::Record* RoutineRunner::Find(RoutineId id) const {
    return const_cast<RoutineRunner*>(this)->Find(id);
}

// Slots are reused, so the state flags are reset here. The wait fields need no reset because
// BeginWait fills them before Waiting is set for a reader, and Release has already emptied the
// callbacks.
RoutineRunner::Record& RoutineRunner::Allocate(const scene::Behaviour& owner) {
    const uint32_t index = _records.Allocate().Index;
    Record& r = _records.ValueAt(index);
    r.Index = index;
    r.Stopped = false;
    r.IsChain = false;
    r.Waiting = false;
    r.Owner = scene::Ref<scene::Behaviour>(&owner);
    r.Cursor = 0;
    _active.push_back(index);
    return r;
}

// Drops the callbacks now, so that whatever they captured does not linger until the slot is used
// again.
void RoutineRunner::Release(Record& r) {
    r.StepFn = nullptr;
    r.Chain.clear();
    _records.FreeAt(r.Index);
}

bool RoutineRunner::OwnerGone(const Record& r) const {
    const scene::Behaviour* b = r.Owner.Get();
    return b == nullptr || b->IsDestroyed();
}

void RoutineRunner::BeginWait(Record& r, routines::Wait w) {
    r.Waiting = true;
    r.Current = w;
    r.WaitFrame = _clock.FrameCount;
    // Negative waits, and NaN, become zero; WaitOver still holds them until a later frame.
    const double s = w.Seconds > 0 ? w.Seconds : 0;
    r.Until = (w.Type == routines::Wait::Kind::RealSeconds ? _clock.RealTime : _clock.Time) + s;
}

bool RoutineRunner::WaitOver(const Record& r) const {
    if (_clock.FrameCount == r.WaitFrame) return false; // a wait always lasts into a later frame
    switch (r.Current.Type) {
    case routines::Wait::Kind::Seconds:
        return _clock.Time + TimeTolerance >= r.Until;
    case routines::Wait::Kind::RealSeconds:
        return _clock.RealTime + TimeTolerance >= r.Until;
    default:
        return true;
    }
}

// Advances a routine as far as it can go now. A step routine makes at most one call per pump,
// since its result either ends it or begins a wait; a chain runs actions until it meets a wait or
// its end. Stopped and the owner are checked again on each pass because an action may have changed
// either.
void RoutineRunner::Pump(Record& r, bool building) {
    for (;;) {
        if (r.Stopped) return;
        if (OwnerGone(r)) {
            r.Stopped = true;
            return;
        }
        if (r.Waiting) {
            if (!WaitOver(r)) return;
            r.Waiting = false;
        }
        if (!r.IsChain) {
            const routines::Wait w = r.StepFn();
            // The step function may have stopped its own routine; beginning a wait would be
            // pointless then.
            if (r.Stopped) return;
            if (w.Type == routines::Wait::Kind::Done) {
                r.Stopped = true;
                return;
            }
            BeginWait(r, w);
            return;
        }
        if (r.Cursor >= r.Chain.size()) {
            // While a chain is being built, reaching its end only means that the next call has not
            // appended yet. Outside building it means the chain is finished.
            if (!building) r.Stopped = true;
            return;
        }
        // The cursor moves on before the action runs, so an action that appends to this chain, and
        // thereby pumps it again, continues with the next item instead of repeating this one.
        ChainItem& item = r.Chain[r.Cursor++];
        if (item.Pause.Type != routines::Wait::Kind::Done) {
            BeginWait(r, item.Pause);
            return;
        }
        // Moved out: the action may append to this very chain, which may move the items.
        std::function<void()> action = std::move(item.Action);
        if (action) action();
    }
}

// The first step runs inside this call, so a function that returns Done at once yields a handle
// that is already not running.
Routine RoutineRunner::Start(const scene::Behaviour& owner, std::function<routines::Wait()> step) {
    WH_ASSERT(static_cast<bool>(step), "a step routine needs a step function");
    Record& r = Allocate(owner);
    r.StepFn = std::move(step);
    const RoutineId id = IdOf(r);
    Pump(r, false);
    return Routine(id);
}

// The chain begins empty and must get its items before the next Step, which ends a chain with
// nothing left; later additions through the handle are ignored once it is released. In
// Start(owner).Then(a).Wait(0.5f).Then(b), a runs immediately and b in the first later frame at
// least 0.5 s on.
Routine RoutineRunner::Start(const scene::Behaviour& owner) {
    Record& r = Allocate(owner);
    r.IsChain = true;
    return Routine(IdOf(r));
}

// Only marks the record, so a routine can stop itself from its own callback without that callback
// being destroyed while it runs.
void RoutineRunner::Stop(RoutineId id) {
    if (Record* r = Find(id)) r->Stopped = true;
}

bool RoutineRunner::IsRunning(RoutineId id) const {
    const Record* r = Find(id);
    return r && !r->Stopped && !OwnerGone(*r);
}

// Returns how many were newly stopped; a second call in a row gives 0.
int RoutineRunner::StopAll(const scene::Behaviour& owner) {
    int n = 0;
    const scene::Ref<scene::Behaviour> ref(&owner);
    for (uint32_t index : _active) {
        Record& r = _records.ValueAt(index);
        if (_records.InUseAt(index) && !r.Stopped && r.Owner == ref) {
            r.Stopped = true;
            ++n;
        }
    }
    return n;
}

size_t RoutineRunner::RunningCount() const {
    size_t n = 0;
    for (uint32_t index : _active) {
        const Record& r = _records.ValueAt(index);
        if (_records.InUseAt(index) && !r.Stopped && !OwnerGone(r)) ++n;
    }
    return n;
}

void RoutineRunner::Step() {
    // Routines started during the step have just begun their first wait, which cannot end this frame.
    const size_t count = _active.size();
    // Goes by index because callbacks can start routines, which grows _active and may move its
    // storage.
    for (size_t i = 0; i < count; ++i) {
        const uint32_t index = _active[i];
        Record& r = _records.ValueAt(index);
        if (_records.InUseAt(index) && !r.Stopped) Pump(r, false);
    }
    // Compacts the list in place, keeping the order of the survivors. It covers the whole list,
    // including routines started and stopped during this step.
    size_t w = 0;
    for (size_t i = 0; i < _active.size(); ++i) {
        const uint32_t index = _active[i];
        Record& r = _records.ValueAt(index);
        if (r.Stopped) {
            Release(r);
            continue;
        }
        _active[w++] = index;
    }
    _active.resize(w);
}

// ---- handle ---------------------------------------------------------------------------------------

Routine& Routine::Wait(float seconds) {
    // Appends, then pumps so that an idle chain starts the wait now. Behind an unfinished wait it
    // is only queued, and its time counts from the frame that ends the former: with 0.4 s frames
    // from 0, Wait(1).Wait(2) ends the first at 1.2 and the second at 3.2. Dead handles and step
    // routines are left unchanged.
    if (RoutineRunner* runner = Runner())
        if (auto* r = runner->Find(_id); r && r->IsChain) {
            r->Chain.push_back({routines::Wait::ForSeconds(seconds), nullptr});
            runner->Pump(*r, true);
        }
    return *this;
}

Routine& Routine::WaitRealtime(float seconds) {
    if (RoutineRunner* runner = Runner())
        if (auto* r = runner->Find(_id); r && r->IsChain) {
            r->Chain.push_back({routines::Wait::ForRealSeconds(seconds), nullptr});
            runner->Pump(*r, true);
        }
    return *this;
}

Routine& Routine::WaitFrame() {
    if (RoutineRunner* runner = Runner())
        if (auto* r = runner->Find(_id); r && r->IsChain) {
            r->Chain.push_back({routines::Wait::Frame(), nullptr});
            runner->Pump(*r, true);
        }
    return *this;
}

Routine& Routine::Then(std::function<void()> action) {
    if (RoutineRunner* runner = Runner())
        if (auto* r = runner->Find(_id); r && r->IsChain) {
            // A pause of Done marks the item as an action. If nothing is pending before it, the
            // action runs before Then returns.
            r->Chain.push_back({routines::Wait::Done(), std::move(action)});
            runner->Pump(*r, true);
        }
    return *this;
}

void Routine::Stop() {
    if (RoutineRunner* runner = Runner()) runner->Stop(_id);
}

bool Routine::IsRunning() const {
    const RoutineRunner* runner = Runner();
    return runner != nullptr && runner->IsRunning(_id);
}

} // namespace wh::routines
