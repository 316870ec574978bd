#include "engine/routines/Routines.h"

#include "engine/core/Assert.h"
#include "engine/core/Engine.h"
#include "engine/scene/Behaviour.h"

namespace wh::routines {

namespace {
RoutineRunner* g_runner = nullptr;
// Frame times are sums of float deltas: a wait of 0.5 s after five 0.1 s frames must be over.
constexpr double TimeTolerance = 1e-6;
} // namespace

RoutineRunner::RoutineRunner(const Clock& clock) : _clock(clock) {
    _free.reserve(64);
    _active.reserve(64);
    g_runner = this;
}

RoutineRunner::~RoutineRunner() {
    if (g_runner == this) g_runner = nullptr;
}

RoutineRunner& RoutineRunner::Install(Engine& engine) {
    RoutineRunner& r = engine.AddService<RoutineRunner>(engine.Time());
    engine.AddHook(FrameOrder::Routines, [&r] { r.Step(); });
    return r;
}

RoutineRunner& RoutineRunner::Current() {
    WH_ASSERT(g_runner != nullptr, "no routine runner installed");
    return *g_runner;
}

bool RoutineRunner::Exists() {
    return g_runner != nullptr;
}

RoutineRunner::Record* RoutineRunner::Find(RoutineId id) {
    if (id.Generation == 0 || id.Index >= _records.size()) return nullptr;
    Record& r = _records[id.Index];
    return r.InUse && r.Generation == id.Generation ? &r : nullptr;
}

const RoutineRunner::Record* RoutineRunner::Find(RoutineId id) const {
    return const_cast<RoutineRunner*>(this)->Find(id);
}

RoutineRunner::Record& RoutineRunner::Allocate(const scene::Behaviour& owner) {
    uint32_t index;
    if (!_free.empty()) {
        index = _free.back();
        _free.pop_back();
    } else {
        index = static_cast<uint32_t>(_records.size());
        _records.emplace_back();
    }
    Record& r = _records[index];
    r.Index = index;
    r.InUse = true;
    r.Stopped = false;
    r.IsChain = false;
    r.Waiting = false;
    r.Owner = scene::Ref<scene::Behaviour>(&owner);
    r.Cursor = 0;
    _active.push_back(index);
    return r;
}

void RoutineRunner::Release(Record& r) {
    r.StepFn = nullptr;
    r.Chain.clear();
    r.InUse = false;
    if (++r.Generation == 0) r.Generation = 1;
    _free.push_back(r.Index);
}

bool RoutineRunner::OwnerGone(const Record& r) const {
    const scene::Behaviour* b = r.Owner.Get();
    return b == nullptr || b->IsDestroyed();
}

void RoutineRunner::BeginWait(Record& r, routines::Wait w) {
    r.Waiting = true;
    r.Current = w;
    r.WaitFrame = _clock.FrameCount;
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
            if (r.Stopped) return;
            if (w.Type == routines::Wait::Kind::Done) {
                r.Stopped = true;
                return;
            }
            BeginWait(r, w);
            return;
        }
        if (r.Cursor >= r.Chain.size()) {
            if (!building) r.Stopped = true;
            return;
        }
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

Routine RoutineRunner::Start(const scene::Behaviour& owner, std::function<routines::Wait()> step) {
    WH_ASSERT(static_cast<bool>(step), "a step routine needs a step function");
    Record& r = Allocate(owner);
    r.StepFn = std::move(step);
    const RoutineId id{r.Index, r.Generation};
    Pump(r, false);
    return Routine(this, id);
}

Routine RoutineRunner::Start(const scene::Behaviour& owner) {
    Record& r = Allocate(owner);
    r.IsChain = true;
    return Routine(this, RoutineId{r.Index, r.Generation});
}

void RoutineRunner::Stop(RoutineId id) {
    if (Record* r = Find(id)) r->Stopped = true;
}

bool RoutineRunner::IsRunning(RoutineId id) const {
    const Record* r = Find(id);
    return r && !r->Stopped && !OwnerGone(*r);
}

int RoutineRunner::StopAll(const scene::Behaviour& owner) {
    int n = 0;
    const scene::Ref<scene::Behaviour> ref(&owner);
    for (uint32_t index : _active) {
        Record& r = _records[index];
        if (r.InUse && !r.Stopped && r.Owner == ref) {
            r.Stopped = true;
            ++n;
        }
    }
    return n;
}

size_t RoutineRunner::RunningCount() const {
    size_t n = 0;
    for (uint32_t index : _active) {
        const Record& r = _records[index];
        if (r.InUse && !r.Stopped && !OwnerGone(r)) ++n;
    }
    return n;
}

void RoutineRunner::Step() {
    // Routines started during the step have just begun their first wait, which cannot end this frame.
    const size_t count = _active.size();
    for (size_t i = 0; i < count; ++i) {
        Record& r = _records[_active[i]];
        if (r.InUse && !r.Stopped) Pump(r, false);
    }
    size_t w = 0;
    for (size_t i = 0; i < _active.size(); ++i) {
        const uint32_t index = _active[i];
        Record& r = _records[index];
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
    if (_runner == g_runner && _runner)
        if (auto* r = _runner->Find(_id); r && r->IsChain) {
            r->Chain.push_back({routines::Wait::ForSeconds(seconds), nullptr});
            _runner->Pump(*r, true);
        }
    return *this;
}

Routine& Routine::WaitRealtime(float seconds) {
    if (_runner == g_runner && _runner)
        if (auto* r = _runner->Find(_id); r && r->IsChain) {
            r->Chain.push_back({routines::Wait::ForRealSeconds(seconds), nullptr});
            _runner->Pump(*r, true);
        }
    return *this;
}

Routine& Routine::WaitFrame() {
    if (_runner == g_runner && _runner)
        if (auto* r = _runner->Find(_id); r && r->IsChain) {
            r->Chain.push_back({routines::Wait::Frame(), nullptr});
            _runner->Pump(*r, true);
        }
    return *this;
}

Routine& Routine::Then(std::function<void()> action) {
    if (_runner == g_runner && _runner)
        if (auto* r = _runner->Find(_id); r && r->IsChain) {
            r->Chain.push_back({routines::Wait::Done(), std::move(action)});
            _runner->Pump(*r, true);
        }
    return *this;
}

void Routine::Stop() {
    if (_runner == g_runner && _runner) _runner->Stop(_id);
}

bool Routine::IsRunning() const {
    return _runner == g_runner && _runner && _runner->IsRunning(_id);
}

} // namespace wh::routines
