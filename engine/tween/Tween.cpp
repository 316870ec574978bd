/*
 * Runs tweens and sequences from pooled records that callers reach through id-based handles. A
 * creation call fills a record and lists it as active; Step then advances each listed record that
 * is neither killed nor owned by a sequence, going through delay, easing, the write to the target,
 * and looping or completion. A sequence is a record with a sorted list of items, each a child
 * tween or a callback, and it drives its children from its own playhead. Killing only marks a
 * record; the sweep at the end of Step frees it, so handles and references taken during callbacks
 * stay usable until then.
 */
#include "engine/tween/Tween.h"

#include "engine/core/Assert.h"
#include "engine/core/Engine.h"
#include "engine/scene/SceneObject.h"

#include <algorithm>
#include <cmath>

namespace wh::tween {

namespace {
// Kept in Record::Kind as a plain byte. ApplyValue picks the property to write from it, and Apply
// treats KSequence apart because a sequence has items instead of a value of its own.
enum Kind : uint8_t {
    KMove,
    KLocalMove,
    KLookAt,
    KRotate,
    KLocalRotate,
    KScale,
    KScaleAxis,
    KFade,
    KFloat,
    KSequence
};
constexpr uint32_t NoChild = UINT32_MAX;
constexpr uint32_t NoItem = UINT32_MAX;
// Whole cycles one step plays through before skipping the rest: a loop of a vanishing length (a patrol
// between two points a hair apart) would otherwise hold the frame for good, since a float time of 0.016
// no longer changes when 1e-10 is taken from it.
constexpr int MaxCyclesPerStep = 256;

// An empty reference counts as gone too, so a caller with an optional reference, such as Link in
// Apply, has to test for a null id first.
bool Gone(const scene::ObjectRef& ref) {
    const scene::SceneObject* o = ref.Get();
    return o == nullptr || o->IsDestroyed();
}
} // namespace

// ---- easing ---------------------------------------------------------------------------------------

float Evaluate(Ease ease, float t) {
    // The two guards pin the ends exactly, so a finished tween lands on its target value without
    // rounding error from the curve.
    if (!(t > 0)) return 0; // also catches NaN
    if (t >= 1) return 1;
    constexpr float c1 = 1.70158f;
    constexpr float c3 = c1 + 1;
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return t * (2 - t);
    case Ease::InOutQuad:
        // The halves meet at 0.5. For t = 0.75 the second one gives -1 + 2.5 * 0.75 = 0.875, the
        // mirror of 0.125 at t = 0.25.
        return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic: {
        const float u = t - 1;
        return u * u * u + 1;
    }
    case Ease::InOutCubic: {
        if (t < 0.5f) return 4 * t * t * t;
        const float u = 2 * t - 2;
        return 0.5f * u * u * u + 1;
    }
    case Ease::InSine:
        return 1 - math::Cos(t * math::Pi * 0.5f);
    case Ease::OutSine:
        return math::Sin(t * math::Pi * 0.5f);
    case Ease::InOutSine:
        return -(math::Cos(math::Pi * t) - 1) * 0.5f;
    case Ease::InBack:
        // Dips below zero before rising: t = 0.5 gives about 0.338 - 0.425 = -0.088. Setters
        // therefore see values outside the range between start and target.
        return c3 * t * t * t - c1 * t * t;
    // The mirror of InBack, which overshoots: t = 0.5 gives about 1.088 before it settles back to
    // 1.
    case Ease::OutBack: {
        const float u = t - 1;
        return 1 + c3 * u * u * u + c1 * u * u;
    }
    // Four parabolas, each shifted to the middle of its own stretch of t and raised so that
    // neighbours meet. For t = 0.5 the second applies: t becomes 0.5 - 0.5455 = -0.0455, and
    // 7.5625 * 0.00207 + 0.75 is about 0.766.
    case Ease::OutBounce: {
        constexpr float n1 = 7.5625f, d1 = 2.75f;
        if (t < 1 / d1) return n1 * t * t;
        if (t < 2 / d1) {
            t -= 1.5f / d1;
            return n1 * t * t + 0.75f;
        }
        if (t < 2.5f / d1) {
            t -= 2.25f / d1;
            return n1 * t * t + 0.9375f;
        }
        t -= 2.625f / d1;
        return n1 * t * t + 0.984375f;
    }
    }
    return t;
}

// ---- records --------------------------------------------------------------------------------------

struct TweenManager::Item {
    // Seconds from the start of the sequence's cycle, with the child's own delay already added.
    float Start = 0;
    float Duration = 0;
    uint32_t Child = NoChild; // record index, or NoChild for a callback
    uint32_t Next = NoItem;   // the next item of the same sequence
    std::function<void()> Callback;
    // Set once the child has played to its end in this cycle, so later steps neither write its
    // value nor call its completion again. RestartCycle clears it.
    bool Done = false;
};

// One tween or sequence. Apply and Advance hold references to records across user callbacks that
// may create more tweens, so the pool must not move records when it grows.
struct TweenManager::Record {
    uint32_t Index = 0;
    bool Killed = false;
    bool CompleteRequested = false; // Kill(true) from inside this tween's own callbacks
    bool Busy = false;
    bool Paused = false;
    // Set for good when the tween joins a sequence. From then on Step, Kill and the bulk kills
    // pass over it, and only the owning sequence plays and releases it.
    bool IsChild = false;
    bool Started = false; // start values captured
    bool Unscaled = false;
    uint8_t Kind = KMove;
    Ease EaseType = Ease::OutQuad;
    int Axis = 0;
    int Loops = 1;
    int LoopsDone = 0;
    float Duration = 0;
    float Delay = 0;
    float DelayLeft = 0;
    float Elapsed = 0;
    float Prev = -1;     // sequence playhead after the last apply; -1 before the cycle's first
    float LastStart = 0; // start of the last appended item, for Join
    scene::ObjectRef Target;
    scene::ObjectRef Link;
    // Guards Fadeable: the raw interface pointer may be used only while this reference still
    // resolves to a live behaviour.
    scene::Ref<scene::Behaviour> FadeOwner;
    IFadeable* Fadeable = nullptr;
    Vector3 FromV{0}, ToV{0};
    Quaternion FromQ{1, 0, 0, 0}, ToQ{1, 0, 0, 0};
    float FromF = 0, ToF = 0;
    std::function<float()> Getter;
    std::function<void(float)> Setter;
    std::function<void()> Completed;
    uint32_t FirstItem = NoItem; // the sequence's items: sorted by Start, insertion order among equal starts
};

TweenManager::TweenManager() {
    _records.ReserveFree(256);
    _items.ReserveFree(256);
    _active.reserve(256);
}

TweenManager::~TweenManager() = default;

// The hook captures both references, so the manager and the engine must outlive it. Both deltas
// are read each frame and Step picks one per tween, so SetUnscaled also takes effect on a tween
// that is already running.
TweenManager& TweenManager::Install(Engine& engine) {
    TweenManager& m = engine.AddService<TweenManager>();
    engine.AddHook(FrameOrder::Tweens,
                   [&m, &engine] { m.Step(engine.Time().DeltaTime, engine.Time().UnscaledDeltaTime); });
    return m;
}

TweenManager::Record& TweenManager::At(uint32_t index) {
    return _records.ValueAt(index);
}

// The generation tells a reused slot from the tween that held it before, and the serial ties the
// id to this manager, so Find gives null for an id issued by another one.
TweenId TweenManager::IdOf(const Record& r) const {
    return {r.Index, _records.GenerationAt(r.Index), _serial.Value()};
}

TweenManager::Record* TweenManager::Find(TweenId id) {
    return id.Owner == _serial.Value() ? _records.Find({id.Index, id.Generation}) : nullptr;
}

const TweenManager::Record* TweenManager::Find(TweenId id) const {
    return const_cast<TweenManager*>(this)->Find(id);
}

// The slot may have held an earlier tween, so the whole record is reset before its index and kind
// are written.
TweenManager::Record& TweenManager::Allocate(uint8_t kind) {
    const uint32_t index = _records.Allocate().Index;
    Record& r = At(index);
    r = Record{};
    r.Index = index;
    r.Kind = kind;
    return r;
}

Tween TweenManager::Make(uint8_t kind, scene::ObjectRef target, float duration) {
    Record& r = Allocate(kind);
    r.Target = target;
    // Negative and NaN durations become 0, which ApplyValue treats as already at the end.
    r.Duration = duration > 0 ? duration : 0;
    _active.push_back(r.Index);
    return Tween(IdOf(r));
}

// Frees a record together with its items and, recursively, the child tweens they own. Clearing the
// functions destroys whatever they captured now instead of when the slot is next used.
void TweenManager::Release(Record& r) {
    for (uint32_t i = r.FirstItem; i != NoItem;) {
        Item& it = _items.ValueAt(i);
        // Read before FreeAt, because the item may not be touched once its slot is free.
        const uint32_t next = it.Next;
        if (it.Child != NoChild) Release(At(it.Child));
        it.Callback = nullptr;
        _items.FreeAt(i);
        i = next;
    }
    r.FirstItem = NoItem;
    r.Getter = nullptr;
    r.Setter = nullptr;
    r.Completed = nullptr;
    r.Killed = true;
    _records.FreeAt(r.Index);
}

uint32_t TweenManager::NewItem() {
    const uint32_t index = _items.Allocate().Index;
    _items.ValueAt(index) = Item{};
    return index;
}

// Inserts by walking the links themselves, so the head needs no special case. Comparing with <=
// places a new item after those with the same start: adding starts 0, 2, 1, 1 gives 0, 1, 1, 2
// with the two ones in the order they were added.
void TweenManager::LinkInOrder(Record& sequence, uint32_t index) {
    Item& item = _items.ValueAt(index);
    uint32_t* link = &sequence.FirstItem;
    while (*link != NoItem && _items.ValueAt(*link).Start <= item.Start) link = &_items.ValueAt(*link).Next;
    item.Next = *link;
    *link = index;
}

// ---- creation -------------------------------------------------------------------------------------

Tween TweenManager::Move(scene::TransformRef target, const Vector3& to, float duration, Space space) {
    Tween t = Make(space == Space::World ? KMove : KLocalMove, target.Object(), duration);
    // The record was made on the line above, so Find cannot return null here.
    Find(t.Id())->ToV = to;
    return t;
}

Tween TweenManager::LookAt(scene::TransformRef target, const Vector3& worldPoint, float duration) {
    Tween t = Make(KLookAt, target.Object(), duration);
    Find(t.Id())->ToV = worldPoint;
    return t;
}

Tween TweenManager::Rotate(scene::TransformRef target, const Quaternion& to, float duration, Space space) {
    Tween t = Make(space == Space::World ? KRotate : KLocalRotate, target.Object(), duration);
    Find(t.Id())->ToQ = to;
    return t;
}

Tween TweenManager::Scale(scene::TransformRef target, const Vector3& to, float duration) {
    Tween t = Make(KScale, target.Object(), duration);
    Find(t.Id())->ToV = to;
    return t;
}

Tween TweenManager::Scale(scene::TransformRef target, float to, float duration) {
    return Scale(target, Vector3(to), duration);
}

Tween TweenManager::ScaleAxis(scene::TransformRef target, int axis, float to, float duration) {
    WH_ASSERT(axis >= 0 && axis < 3, "scale axis must be 0, 1 or 2");
    Tween t = Make(KScaleAxis, target.Object(), duration);
    Record* r = Find(t.Id());
    r->Axis = axis;
    r->ToF = to;
    return t;
}

Tween TweenManager::Fade(scene::Behaviour& target, float to, float duration) {
    auto* fadeable = dynamic_cast<IFadeable*>(&target);
    WH_ASSERT(fadeable != nullptr, "Fade needs a behaviour that implements IFadeable");
    // The target stays empty because a fade follows its behaviour, not an object. KillTweensOf
    // therefore finds a fade only through SetLink; the same holds for Float and sequences.
    Tween t = Make(KFade, scene::ObjectRef(), duration);
    Record* r = Find(t.Id());
    r->FadeOwner = scene::Ref<scene::Behaviour>(&target);
    r->Fadeable = fadeable;
    r->ToF = to;
    return t;
}

Tween TweenManager::Float(std::function<float()> getter, std::function<void(float)> setter, float to,
                          float duration) {
    WH_ASSERT(getter && setter, "Float needs a getter and a setter");
    Tween t = Make(KFloat, scene::ObjectRef(), duration);
    Record* r = Find(t.Id());
    r->Getter = std::move(getter);
    r->Setter = std::move(setter);
    r->ToF = to;
    return t;
}

Sequence TweenManager::CreateSequence() {
    Tween t = Make(KSequence, scene::ObjectRef(), 0);
    return Sequence(t.Id());
}

// Places a child at a given time, or at the last start when joining. With a length of 2, appending
// a child with delay 0.5 and duration 1 gives it start 2.5, sets LastStart to 2 and grows the
// sequence to 3.5. A following Join without delay then starts at 2, since LastStart leaves out the
// delay.
void TweenManager::AddItem(Record& s, Tween child, float at, bool join) {
    WH_ASSERT(s.Kind == KSequence, "not a sequence");
    WH_ASSERT(!s.Started && s.Prev < 0 && s.Elapsed == 0, "a sequence cannot change once it has started");
    Record* c = Find(child.Id());
    // A child that was killed or already released is skipped and leaves the sequence's length as
    // it was.
    if (!c || c->Killed) return;
    WH_ASSERT(c != &s && !c->IsChild, "a tween belongs to one sequence at most");
    WH_ASSERT(c->Loops == 1, "tweens inside a sequence play once; loop the sequence instead");
    WH_ASSERT(c->Elapsed == 0 && !c->Started, "a tween that has started cannot join a sequence");
    c->IsChild = true;
    const uint32_t index = NewItem();
    Item& item = _items.ValueAt(index);
    item.Start = (join ? s.LastStart : at) + c->Delay;
    item.Duration = c->Duration;
    item.Child = child.Id().Index;
    s.LastStart = join ? s.LastStart : at;
    LinkInOrder(s, index);
    s.Duration = std::max(s.Duration, (join ? s.LastStart : at) + c->Delay + c->Duration);
}

// ---- stepping -------------------------------------------------------------------------------------

bool TweenManager::ApplyValue(Record& r, float t) {
    const float u = r.Duration > 0 ? t / r.Duration : 1.0f;
    const float e = Evaluate(r.EaseType, u);
    if (r.Kind == KFloat) {
        // The start value is read at the first apply, not at creation, so a delayed or sequenced
        // tween begins from whatever the value is by then. Started stays set across loops: a tween
        // from 0 to 10 with three loops runs 0 to 10 three times.
        if (!r.Started) {
            r.FromF = r.Getter();
            r.Started = true;
        }
        r.Setter(r.FromF + (r.ToF - r.FromF) * e);
        return true;
    }
    if (r.Kind == KFade) {
        const scene::Behaviour* b = r.FadeOwner.Get();
        // False tells the caller that the target is gone; Advance then ends the tween without
        // calling its completion.
        if (!b || b->IsDestroyed()) return false;
        if (!r.Started) {
            r.FromF = r.Fadeable->Alpha();
            r.Started = true;
        }
        r.Fadeable->SetAlpha(r.FromF + (r.ToF - r.FromF) * e);
        return true;
    }
    if (Gone(r.Target)) return false;
    scene::Transform& tr = r.Target.Get()->GetTransform();
    switch (r.Kind) {
    case KMove:
        if (!r.Started) r.FromV = tr.Position();
        tr.SetPosition(r.FromV + (r.ToV - r.FromV) * e);
        break;
    case KLocalMove:
        if (!r.Started) r.FromV = tr.LocalPosition();
        tr.SetLocalPosition(r.FromV + (r.ToV - r.FromV) * e);
        break;
    // The point is turned into a rotation once, at the start, so later movement of the object does
    // not change the goal. Within about 1e-6 units of the point there is no usable direction, and
    // the object keeps its rotation.
    case KLookAt:
        if (!r.Started) {
            r.FromQ = tr.Rotation();
            const Vector3 dir = r.ToV - tr.Position();
            r.ToQ = glm::dot(dir, dir) > 1e-12f ? math::LookRotation(dir) : r.FromQ;
        }
        tr.SetRotation(math::Slerp(r.FromQ, r.ToQ, e));
        break;
    case KRotate:
        if (!r.Started) r.FromQ = tr.Rotation();
        tr.SetRotation(math::Slerp(r.FromQ, r.ToQ, e));
        break;
    case KLocalRotate:
        if (!r.Started) r.FromQ = tr.LocalRotation();
        tr.SetLocalRotation(math::Slerp(r.FromQ, r.ToQ, e));
        break;
    case KScale:
        if (!r.Started) r.FromV = tr.LocalScale();
        tr.SetLocalScale(r.FromV + (r.ToV - r.FromV) * e);
        break;
    case KScaleAxis: {
        if (!r.Started) r.FromF = tr.LocalScale()[r.Axis];
        // The current scale is read again at each apply and only one component replaced, so tweens
        // on different axes of the same object can run side by side.
        Vector3 s = tr.LocalScale();
        s[r.Axis] = r.FromF + (r.ToF - r.FromF) * e;
        tr.SetLocalScale(s);
        break;
    }
    default:
        break;
    }
    r.Started = true;
    return true;
}

// Brings a record to time t of its current cycle; false means it cannot go on because a target or
// linked object is gone. In a sequence one such child ends the whole sequence.
bool TweenManager::Apply(Record& r, float t) {
    if (!r.Link.Id().IsNull() && Gone(r.Link)) return false;
    if (r.Kind != KSequence) return ApplyValue(r, t);
    r.Started = true;
    // While this is set, Kill(true) from a callback only leaves a request, so the item list is not
    // entered a second time in the middle of the walk.
    r.Busy = true;
    bool alive = true;
    // Items keep their addresses while callbacks create tweens and sequences, and a sequence's items are
    // released only after the step.
    for (uint32_t i = r.FirstItem; i != NoItem; i = _items.ValueAt(i).Next) {
        Item& it = _items.ValueAt(i);
        if (it.Child == NoChild) {
            // Fires when the playhead crosses the start: moving from 0.4 to 0.6 runs a callback at
            // 0.5 once, and the next step, from 0.6, does not. Prev is -1 at the start of a cycle
            // so that a callback at 0 fires too.
            if (it.Callback && r.Prev < it.Start && it.Start <= t) it.Callback();
        } else if (!it.Done && t >= it.Start) {
            Record& child = At(it.Child);
            // Clamped so that a long step still applies the child's final value. With start 2.5
            // and duration 1, t = 4 gives 1, not 1.5.
            const float local = std::min(t - it.Start, it.Duration);
            if (!Apply(child, local)) {
                alive = false;
                break;
            }
            if (local >= it.Duration) {
                it.Done = true;
                if (child.Completed) child.Completed();
            }
        }
        if (r.Killed || r.CompleteRequested) break;
    }
    r.Prev = t;
    r.Busy = false;
    return alive;
}

// Rewinds the playhead and Done marks, through nested sequences as well, so callbacks and children
// run again. Captured start values are kept, so each cycle repeats the same motion.
void TweenManager::RestartCycle(Record& r) {
    r.Prev = -1;
    for (uint32_t i = r.FirstItem; i != NoItem; i = _items.ValueAt(i).Next) {
        Item& it = _items.ValueAt(i);
        it.Done = false;
        if (it.Child != NoChild) RestartCycle(At(it.Child));
    }
}

void TweenManager::Finish(Record& r, bool fireCompletion) {
    // Marked before the callback runs, so inside it the tween already reads as inactive and a
    // further Kill on it does nothing.
    r.Killed = true;
    if (fireCompletion && r.Completed) r.Completed();
}

// Jumps to the end of the current cycle, skipping remaining delay and loops, and reports
// completion only if the final value could be applied.
void TweenManager::CompleteNow(Record& r) {
    // Cleared first, because Apply leaves its item loop after the current item while a request is
    // pending.
    r.CompleteRequested = false;
    r.DelayLeft = 0;
    r.Elapsed = r.Duration;
    const bool alive = Apply(r, r.Duration);
    Finish(r, alive);
}

// Moves one top-level record forward by delta and returns whether it is still running. Time past
// the end of a cycle carries over: with duration 0.5 and elapsed 0.55, the end value is applied,
// then the next cycle at 0.05 in the same step.
bool TweenManager::Advance(Record& r, float delta) {
    if (r.Killed) return false;
    if (r.Paused) return true;
    if (r.DelayLeft > 0) {
        r.DelayLeft -= delta;
        if (r.DelayLeft > 0) return true;
        // The part of the step beyond the delay is played at once: 0.01 left and a delta of 0.016
        // start the tween at 0.006.
        delta = -r.DelayLeft;
        r.DelayLeft = 0;
    }
    r.Elapsed += delta;
    for (int cycles = 1;; ++cycles) {
        const float t = std::min(r.Elapsed, r.Duration);
        if (!Apply(r, t)) {
            Finish(r, false);
            return false;
        }
        if (r.CompleteRequested) {
            CompleteNow(r);
            return false;
        }
        if (r.Killed) return false;
        if (r.Elapsed < r.Duration) return true;
        ++r.LoopsDone;
        // A negative loop count never satisfies this, so such a tween runs until it is killed or
        // loses its target.
        if (r.Loops >= 0 && r.LoopsDone >= r.Loops) {
            Finish(r, true);
            return false;
        }
        r.Elapsed -= r.Duration;
        if (cycles >= MaxCyclesPerStep && r.Duration > 0) r.Elapsed = std::fmod(r.Elapsed, r.Duration);
        RestartCycle(r);
        if (r.Duration <= 0) return true; // an empty infinite loop runs one cycle per frame
    }
}

void TweenManager::Step(float scaledDelta, float unscaledDelta) {
    ++_stepping;
    // The list is walked by index up to a fixed count because callbacks may append to it, which
    // can reallocate its storage.
    const size_t count = _active.size(); // tweens created during the step start next frame
    for (size_t i = 0; i < count; ++i) {
        Record& r = At(_active[i]);
        if (!_records.InUseAt(r.Index) || r.Killed || r.IsChild) continue;
        Advance(r, r.Unscaled ? unscaledDelta : scaledDelta);
    }
    --_stepping;
    // The sweep compacts the list in place and keeps its order. It runs after the callbacks of
    // this step, so no record is freed while Advance still holds it, and it covers the full list
    // so tweens created meanwhile are kept.
    size_t w = 0;
    for (size_t i = 0; i < _active.size(); ++i) {
        const uint32_t index = _active[i];
        Record& r = At(index);
        // Children leave the list here without being freed. Their sequence releases them, and
        // freeing them here as well would free the slot twice.
        if (r.IsChild) continue;
        if (r.Killed) {
            Release(r);
            continue;
        }
        _active[w++] = index;
    }
    _active.resize(w);
}

size_t TweenManager::ActiveCount() const {
    size_t n = 0;
    for (uint32_t index : _active) {
        const Record& r = _records.ValueAt(index);
        if (_records.InUseAt(index) && !r.Killed && !r.IsChild) ++n;
    }
    return n;
}

// Kills top-level tweens that target the object or are linked to it, and returns how many.
// Children are passed over; they end with their sequence.
int TweenManager::KillTweensOf(scene::ObjectRef object, bool complete) {
    // Without this a null object would match the empty Target or Link of unrelated tweens.
    if (object.Id().IsNull()) return 0;
    int n = 0;
    const size_t count = _active.size();
    for (size_t i = 0; i < count; ++i) {
        const uint32_t index = _active[i];
        Record& r = At(index);
        if (!_records.InUseAt(index) || r.Killed || r.IsChild) continue;
        if (r.Target == object || r.Link == object) {
            Tween(IdOf(r)).Kill(complete);
            ++n;
        }
    }
    return n;
}

void TweenManager::KillAll(bool complete) {
    // Fixed in advance, so tweens created by completion callbacks during the loop are not killed
    // as well.
    const size_t count = _active.size();
    for (size_t i = 0; i < count; ++i) {
        const uint32_t index = _active[i];
        Record& r = At(index);
        if (_records.InUseAt(index) && !r.Killed && !r.IsChild) Tween(IdOf(r)).Kill(complete);
    }
}

// ---- handles --------------------------------------------------------------------------------------

Tween& Tween::SetEase(Ease ease) {
    if (TweenManager* manager = Manager())
        if (auto* r = manager->Find(_id)) r->EaseType = ease;
    return *this;
}

// Restarts the full delay even if part of it has already passed. AddItem folds a child's delay
// into its start time, which is why it has to be set before joining.
Tween& Tween::SetDelay(float seconds) {
    if (TweenManager* manager = Manager())
        if (auto* r = manager->Find(_id)) {
            WH_ASSERT(!r->IsChild, "set a tween's delay before adding it to a sequence");
            r->Delay = seconds > 0 ? seconds : 0;
            r->DelayLeft = r->Delay;
        }
    return *this;
}

Tween& Tween::SetLoops(int count) {
    if (TweenManager* manager = Manager())
        if (auto* r = manager->Find(_id)) {
            WH_ASSERT(!r->IsChild, "tweens inside a sequence play once; loop the sequence instead");
            // Negative counts all become -1, meaning endless, and 0 is treated as a single play.
            r->Loops = count < 0 ? -1 : (count == 0 ? 1 : count);
        }
    return *this;
}

Tween& Tween::SetUnscaled(bool unscaled) {
    if (TweenManager* manager = Manager())
        if (auto* r = manager->Find(_id)) r->Unscaled = unscaled;
    return *this;
}

// Ties the tween's life to an object besides its target: once that object is gone, the next apply
// ends the tween without its completion callback.
Tween& Tween::SetLink(scene::ObjectRef object) {
    if (TweenManager* manager = Manager())
        if (auto* r = manager->Find(_id)) r->Link = object;
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (TweenManager* manager = Manager())
        if (auto* r = manager->Find(_id)) r->Completed = std::move(callback);
    return *this;
}

// With complete set, the end value is applied and the completion callback runs before this
// returns, unless the sequence is in the middle of its own items. Otherwise the tween stops where
// it is.
void Tween::Kill(bool complete) {
    TweenManager* manager = Manager();
    if (!manager) return;
    auto* r = manager->Find(_id);
    if (!r || r->Killed || r->IsChild) return;
    if (!complete) {
        r->Killed = true;
        return;
    }
    if (r->Busy) {
        r->CompleteRequested = true; // finished by Advance once the running callback returns
        return;
    }
    manager->CompleteNow(*r);
}

// Holds the delay as well as the playback, since Advance returns before touching either.
// Kill(true) still completes a paused tween.
void Tween::Pause() {
    if (TweenManager* manager = Manager())
        if (auto* r = manager->Find(_id)) r->Paused = true;
}

void Tween::Play() {
    if (TweenManager* manager = Manager())
        if (auto* r = manager->Find(_id)) r->Paused = false;
}

bool Tween::IsActive() const {
    const TweenManager* manager = Manager();
    if (!manager) return false;
    const auto* r = manager->Find(_id);
    return r && !r->Killed;
}

// Also true while the delay is still running.
bool Tween::IsPlaying() const {
    const TweenManager* manager = Manager();
    if (!manager) return false;
    const auto* r = manager->Find(_id);
    return r && !r->Killed && !r->Paused;
}

// The length of one cycle, without delay or loops; for a sequence it grows as items are added.
float Tween::Duration() const {
    const TweenManager* manager = Manager();
    if (!manager) return 0;
    const auto* r = manager->Find(_id);
    return r ? r->Duration : 0;
}

float Tween::Elapsed() const {
    const TweenManager* manager = Manager();
    if (!manager) return 0;
    const auto* r = manager->Find(_id);
    // Time within the current cycle. The stored value can run past the end on the last step, hence
    // the clamp.
    return r ? std::min(r->Elapsed, r->Duration) : 0;
}

Sequence& Sequence::Append(Tween tween) {
    if (TweenManager* manager = Manager())
        if (auto* s = manager->Find(_id)) manager->AddItem(*s, tween, s->Duration, false);
    return *this;
}

// Starts the tween together with the one added last by Append, Join or Insert, whatever that one's
// length.
Sequence& Sequence::Join(Tween tween) {
    if (TweenManager* manager = Manager())
        if (auto* s = manager->Find(_id)) manager->AddItem(*s, tween, s->LastStart, true);
    return *this;
}

Sequence& Sequence::Insert(float atSeconds, Tween tween) {
    if (TweenManager* manager = Manager())
        if (auto* s = manager->Find(_id)) manager->AddItem(*s, tween, atSeconds > 0 ? atSeconds : 0, false);
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (TweenManager* manager = Manager())
        if (auto* s = manager->Find(_id)) {
            WH_ASSERT(!s->Started, "a sequence cannot change once it has started");
            // A Join right after an interval therefore starts with the interval, not after it.
            s->LastStart = s->Duration;
            s->Duration += seconds > 0 ? seconds : 0;
        }
    return *this;
}

// The callback sits at the current end, behind tweens that started earlier, so their final values
// are applied before it runs.
Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    if (TweenManager* manager = Manager())
        if (auto* s = manager->Find(_id)) return InsertCallback(s->Duration, std::move(callback));
    return *this;
}

// Leaves LastStart alone, so a later Join still lines up with the last tween and not with the
// callback. A time beyond the end lengthens the sequence so that the playhead reaches it.
Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> callback) {
    TweenManager* manager = Manager();
    if (!manager) return *this;
    auto* s = manager->Find(_id);
    if (!s) return *this;
    WH_ASSERT(!s->Started, "a sequence cannot change once it has started");
    const uint32_t index = manager->NewItem();
    TweenManager::Item& item = manager->_items.ValueAt(index);
    item.Start = atSeconds > 0 ? atSeconds : 0;
    item.Callback = std::move(callback);
    manager->LinkInOrder(*s, index);
    s->Duration = std::max(s->Duration, atSeconds);
    return *this;
}

} // namespace wh::tween
