// Tweens and sequences: values driven from their start to an end over a duration, with easing.
//
// One TweenManager per engine advances every playing tween once per frame in FrameStep::Tweens, after the
// behaviours' frame callbacks, so completion and sequence callbacks land between two runs of the game's
// main pipeline. A tween is addressed by a Tween handle (its manager's serial, index and generation): a
// handle whose tween ended, or whose manager is gone, reads as inactive and every call on it does nothing.
// Targets are held as scene handles and checked on every step; a tween whose target was destroyed ends
// quietly (no completion callback, and a sequence holding it ends with it).
//
// Start values are captured when a tween first plays (for a sequence's child: when the playhead reaches
// it), so a sequence "move there, then move back" moves back from where the first move ended. A restart
// loop replays from the captured start values.
//
// Records and sequence items are pooled and reused; std::function fields are only assigned at creation, so
// a steady frame of running tweens allocates nothing, and creating tweens and sequences allocates only when
// more are alive at once than ever before.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/OwnerRegistry.h"
#include "engine/core/SlotMap.h"
#include "engine/scene/Handle.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace wh {
class Engine;
}

namespace wh::tween {

enum class Ease : uint8_t {
    Linear,
    InQuad,
    OutQuad, // the default
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InBack,
    OutBack,
    OutBounce,
};
// The eased fraction for a linear fraction t in [0, 1]; f(0) = 0 and f(1) = 1 for every ease.
float Evaluate(Ease ease, float t);

// Anything with an alpha that a fade can drive (UI images, labels, material colours).
class IFadeable {
public:
    virtual ~IFadeable() = default;
    virtual float Alpha() const = 0;
    virtual void SetAlpha(float alpha) = 0;
};

struct TweenId {
    uint32_t Index = 0;
    uint32_t Generation = 0; // 0: null
    uint32_t Owner = 0;      // the serial of the manager that made it
    friend bool operator==(const TweenId&, const TweenId&) = default;
};

class TweenManager;

// A handle with chainable settings. Settings apply before the tween first plays.
class Tween {
public:
    Tween() = default;
    explicit Tween(TweenId id) : _id(id) {}

    Tween& SetEase(Ease ease);
    Tween& SetDelay(float seconds);
    // count: number of cycles (1 = play once), -1 = repeat forever, restarting from the start values.
    Tween& SetLoops(int count);
    // Driven by real (unscaled) frame time instead of scaled game time.
    Tween& SetUnscaled(bool unscaled = true);
    // Ends the tween quietly once this object is destroyed (for value and callback tweens).
    Tween& SetLink(scene::ObjectRef object);
    Tween& OnComplete(std::function<void()> callback);

    // Ends the tween; with `complete` it first jumps to the end, running every sequence callback it
    // passes and the completion callback. An infinite loop completes at the end of its current cycle.
    void Kill(bool complete = false);
    void Pause();
    void Play();

    bool IsActive() const;  // created and not yet ended
    bool IsPlaying() const; // active and not paused
    float Duration() const; // one cycle, delay excluded
    float Elapsed() const;  // of the current cycle
    TweenId Id() const { return _id; }
    explicit operator bool() const { return IsActive(); }

protected:
    friend class TweenManager;
    // The live manager that made this tween, or null.
    TweenManager* Manager() const { return OwnerRegistry::Find<TweenManager>(_id.Owner); }
    TweenId _id;
};

// A timeline of tweens, intervals and callbacks; itself a tween (loops, kill, completion).
class Sequence : public Tween {
public:
    Sequence() = default;
    explicit Sequence(TweenId id) : Tween(id) {}

    // Adds at the end of the timeline. The tween is owned by the sequence from now on.
    Sequence& Append(Tween tween);
    // Adds at the start time of the last appended item, playing alongside it.
    Sequence& Join(Tween tween);
    Sequence& Insert(float atSeconds, Tween tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float atSeconds, std::function<void()> callback);
};

enum class Space : uint8_t { World, Local };

class TweenManager {
public:
    TweenManager();
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    static TweenManager& Install(Engine& engine);

    Tween Move(scene::TransformRef target, const Vector3& to, float duration, Space space = Space::World);
    // Turns the target's world rotation to face a world point (forward = +z), with world up.
    Tween LookAt(scene::TransformRef target, const Vector3& worldPoint, float duration);
    Tween Rotate(scene::TransformRef target, const Quaternion& to, float duration,
                 Space space = Space::World);
    Tween Scale(scene::TransformRef target, const Vector3& to, float duration);      // local scale
    Tween Scale(scene::TransformRef target, float to, float duration);               // uniform
    Tween ScaleAxis(scene::TransformRef target, int axis, float to, float duration); // 0 x, 1 y, 2 z
    // `target` is a behaviour that implements IFadeable; the tween ends when it is destroyed.
    Tween Fade(scene::Behaviour& target, float to, float duration);
    Tween Float(std::function<float()> getter, std::function<void(float)> setter, float to, float duration);
    Sequence CreateSequence();

    // Kills every tween whose target (or link) is this object.
    int KillTweensOf(scene::ObjectRef object, bool complete = false);
    void KillAll(bool complete = false);

    // Advances every playing tween; called by the engine's Tweens step.
    void Step(float scaledDelta, float unscaledDelta);
    size_t ActiveCount() const;
    // The engine clock's deltas are used when installed; tests may drive Step by hand.

private:
    friend class Tween;
    friend class Sequence;
    struct Record;
    struct Item;

    Record* Find(TweenId id);
    const Record* Find(TweenId id) const;
    Record& Allocate(uint8_t kind);
    Tween Make(uint8_t kind, scene::ObjectRef target, float duration);
    void Release(Record& r);
    // Advances a top-level tween; returns false once it ended.
    bool Advance(Record& r, float delta);
    // Sets the tween's time inside one cycle, firing callbacks passed over; false: a target is gone.
    bool Apply(Record& r, float t);
    bool ApplyValue(Record& r, float t);
    void RestartCycle(Record& r);
    void CompleteNow(Record& r);
    void Finish(Record& r, bool fireCompletion);
    void AddItem(Record& sequence, Tween child, float at, bool join);
    uint32_t NewItem(); // a blank item, linked to no sequence yet
    // Links the item into the sequence's list after every item that starts no later than it.
    void LinkInOrder(Record& sequence, uint32_t item);

    Record& At(uint32_t index);
    TweenId IdOf(const Record& r) const;

    // First member: the manager stays listed (its handles resolve) until the end of its destruction.
    OwnerSerial _serial{this};
    SlotMap<Record, SlotStorage::Stable> _records; // stable addresses: callbacks may create tweens mid-step
    // Every sequence's items in one pool, each sequence's linked in timeline order: the pool grows only
    // past the most items alive at once, whichever records the sequences land in; stable addresses, since
    // a running callback may create a sequence.
    SlotMap<Item, SlotStorage::Stable> _items;
    std::vector<uint32_t> _active; // top-level tweens in creation order
    std::vector<uint32_t> _scratch;
    int _stepping = 0;
};

} // namespace wh::tween
