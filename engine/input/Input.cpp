/*
 * Pointer and key events wait in a queue until the frame hook calls Step, which feeds due script
 * events, clears last frame's flags, lets go of what a pause left held, applies the queue in order
 * and then moves the axes. Screen size and safe area skip the queue and take effect at once. A
 * press looks up a receiver object, UI before world, and remembers it in _pressed. The release
 * goes to that remembered object, and a second look-up at the release position decides whether it
 * was a click. _hits and _receivers are scratch lists reused by these look-ups, so a callback must
 * not run Step itself.
 */
#include "engine/input/Input.h"

#include "engine/core/Assert.h"
#include "engine/core/Engine.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/serial/Registry.h"

#include <algorithm>
#include <cmath>

namespace wh::input {
namespace {
// Indexed by the Axis value, and FindAxis casts the index back, so the order must match the enum.
// RegisterTypes spells the same names again.
constexpr std::string_view AxisNames[] = {"Horizontal", "Vertical"};
} // namespace

Input::Input() {
    // Step swaps _queue and _applying, so both get the same room; frames within these sizes do not
    // allocate.
    _queue.reserve(64);
    _applying.reserve(64);
    _hits.reserve(16);
    _receivers.reserve(8);
}

Input::~Input() = default;

Input& Input::Install(Engine& engine) {
    Input& input = engine.AddService<Input>();
    Engine* e = &engine;
    input._engine = e;
    // Starting from the current count keeps pauses from before the install from triggering
    // LetGoAfterPause in the first step.
    input._pausesSeen = e->PauseCount();
    // The hook holds a reference to the service and a pointer to the engine, so both must stay
    // alive and in place for as long as it can run.
    engine.AddHook(FrameOrder::PointerInput,
                   [&input, e] { input.Step(e->Time().FrameCount, e->Time().UnscaledDeltaTime); });
    return input;
}

// ---- feed -------------------------------------------------------------------------------------------------

void Input::PushPointer(PointerAction action, Vector2 pixel, int pointerId) {
    // Script events pass through here too, so one that falls due during a pause is dropped, not
    // delayed. Without an engine nothing counts as paused.
    if (_engine && _engine->Paused()) return;
    Event e;
    e.Type = Event::Kind::Pointer;
    e.Action = action;
    e.Pixel = pixel;
    e.PointerId = pointerId;
    _queue.push_back(e);
}

void Input::PushKey(Key key, bool down) {
    // Key::Count and above would index past the key arrays when Step applies the event.
    if (key >= Key::Count || (_engine && _engine->Paused())) return;
    Event e;
    e.Type = Event::Kind::Key;
    e.KeyCode = key;
    e.KeyDown = down;
    _queue.push_back(e);
}

void Input::SetScreenSize(Vector2 pixels) {
    // Negative sizes become 0, so the screen's Max is not below its Min and the clamps in SafeArea
    // have a valid range.
    _screenSize = Vector2(std::max(pixels.x, 0.0f), std::max(pixels.y, 0.0f));
}

void Input::SetSafeArea(const Rect& pixels) {
    _safeArea = pixels;
    _safeAreaSet = true;
}

Rect Input::SafeArea() const {
    const Rect screen{{0, 0}, _screenSize};
    if (!_safeAreaSet) return screen;
    Rect r;
    r.Min = glm::clamp(_safeArea.Min, screen.Min, screen.Max);
    // The lower bound is r.Min, not the screen's, so the result cannot turn inside out. On a 100
    // wide screen, an area from x 10 to 150 becomes 10 to 100, and one from 120 to 150 becomes an
    // empty strip at 100.
    r.Max = glm::clamp(_safeArea.Max, r.Min, screen.Max);
    return r;
}

void Input::PlayScript(InputScript script) {
    _script = std::move(script);
    // Events whose frame has already passed are all fed in the next step.
    _scriptNext = 0;
}

void Input::FeedScript(uint64_t frame) {
    // Relies on the events being sorted by frame, as the loop stops at the first one not yet due.
    // Using <= catches up after skipped frames: with events at 3, 5 and 9, a step at frame 6 feeds
    // the first two.
    while (_scriptNext < _script.Events.size() && _script.Events[_scriptNext].Frame <= frame) {
        const ScriptEvent& s = _script.Events[_scriptNext++];
        switch (s.Type) {
        case ScriptEvent::Kind::Down:
            PushPointer(PointerAction::Down, s.Pixel, s.PointerId);
            break;
        case ScriptEvent::Kind::Move:
            PushPointer(PointerAction::Move, s.Pixel, s.PointerId);
            break;
        case ScriptEvent::Kind::Up:
            PushPointer(PointerAction::Up, s.Pixel, s.PointerId);
            break;
        case ScriptEvent::Kind::Cancel:
            PushPointer(PointerAction::Cancel, s.Pixel, s.PointerId);
            break;
        case ScriptEvent::Kind::Key:
            PushKey(s.KeyCode, s.Pressed);
            break;
        case ScriptEvent::Kind::Screen:
            // This acts during feeding, while pointer events wait in the queue. A resize therefore
            // applies before the presses of the same step, even those listed ahead of it.
            SetScreenSize(s.Pixel);
            break;
        case ScriptEvent::Kind::SafeArea:
            SetSafeArea({s.Pixel, s.Pixel + s.Size});
            break;
        }
    }
}

// ---- frame step -------------------------------------------------------------------------------------------

void Input::LetGoAfterPause() {
    // A made-up Cancel takes the normal release path, so the pressed receivers still get
    // OnPointerUp, but no click follows.
    if (_held) {
        Event cancel;
        cancel.Action = PointerAction::Cancel;
        cancel.Pixel = _position;
        // A press with a negative id leaves _primaryId negative; ApplyPointer then accepts any id,
        // so 0 gets through.
        cancel.PointerId = _primaryId >= 0 ? _primaryId : 0;
        ApplyPointer(cancel);
    }
    for (size_t k = 0; k < std::size(_keys); ++k) {
        // Only keys that were held report a release. A press queued after the pause then counts as
        // a new one, since the queue is applied later.
        if (_keys[k]) _keysUp[k] = true;
        _keys[k] = false;
    }
}

void Input::Step(uint64_t frame, float unscaledDelta) {
    // Must come before the swap below, so that due script events are applied in this same step.
    FeedScript(frame);
    _wentDown = _wentUp = false;
    std::fill(std::begin(_keysDown), std::end(_keysDown), false);
    std::fill(std::begin(_keysUp), std::end(_keysUp), false);
    // Comparing counts also notices a pause that began and ended between two steps. This has to
    // follow the clearing of the flags, because letting go sets them again.
    if (_engine && _engine->PauseCount() != _pausesSeen) {
        _pausesSeen = _engine->PauseCount();
        LetGoAfterPause();
    }

    // Callbacks may push new events; those wait for the next frame.
    _applying.swap(_queue);
    // The two buffers trade places and keep their capacity, and a push from a callback cannot
    // invalidate the loop over _applying.
    _queue.clear();
    for (const Event& e : _applying) {
        if (e.Type == Event::Kind::Key) {
            const size_t k = Index(e.KeyCode);
            // Flags mark changes, so a repeated down for a held key sets nothing. A press and
            // release in one step set both flags and leave KeyHeld false, and the axes, updated
            // afterwards, do not move for it.
            if (e.KeyDown && !_keys[k]) _keysDown[k] = true;
            if (!e.KeyDown && _keys[k]) _keysUp[k] = true;
            _keys[k] = e.KeyDown;
        } else {
            ApplyPointer(e);
        }
    }
    _applying.clear();
    UpdateAxes(unscaledDelta);
}

void Input::ApplyPointer(const Event& e) {
    // The id is -1 while nothing is held, which lets every pointer through. If pointer 2 goes down
    // during pointer 1's press it is ignored, and its later up finds _held false and is ignored as
    // well.
    if (_primaryId >= 0 && e.PointerId != _primaryId) return;
    switch (e.Action) {
    case PointerAction::Move:
        _position = e.Pixel; // with nothing held this is a hover (mouse), which moves the pointer too
        break;
    case PointerAction::Down: {
        if (_held) break; // a second down without an up: keep the press that is going on
        // The state is set before the dispatch, so OnPointerDown already sees the pointer as held
        // and at its new position.
        _primaryId = e.PointerId;
        _held = true;
        _wentDown = true;
        _position = e.Pixel;
        scene::PointerEvent pe;
        pe.ScreenPosition = e.Pixel;
        pe.PointerId = e.PointerId;
        DispatchDown(pe);
        break;
    }
    case PointerAction::Up:
    case PointerAction::Cancel: {
        if (!_held) break;
        _held = false;
        _wentUp = true;
        _position = e.Pixel;
        // Freed before the dispatch: during the up and click callbacks PointerHeld is false and
        // PressedObject is null.
        _primaryId = -1;
        scene::PointerEvent pe;
        pe.ScreenPosition = e.Pixel;
        pe.PointerId = e.PointerId;
        DispatchUp(pe, e.Action == PointerAction::Up);
        break;
    }
    }
}

// ---- dispatch ---------------------------------------------------------------------------------------------

bool Input::HasReceiver(const scene::SceneObject& object) {
    // The same test as in CollectReceivers. The two must agree, or an object could be chosen that
    // has nobody to call.
    for (const auto& b : object.Behaviours())
        if (b->IsActiveAndEnabled() && !b->IsDestroyed() && b->ReceivesPointer()) return true;
    return false;
}

scene::SceneObject* Input::FindReceiver(Vector2 pixel, Vector3* worldPoint) {
    // A UI hit or a miss leaves the world point at the origin.
    if (worldPoint) *worldPoint = Vector3(0, 0, 0);
    if (_ui)
        if (scene::SceneObject* o = _ui->FindUiReceiver(pixel)) return o;
    if (!_world) return nullptr;
    _hits.clear();
    _world->RaycastAllFromScreen(pixel, _hits);
    // Nearest first is the raycaster's promise; enforced anyway with an insertion sort, which keeps equal
    // distances in the raycaster's order and, unlike std::stable_sort, never allocates.
    for (size_t i = 1; i < _hits.size(); ++i)
        for (size_t j = i; j > 0 && _hits[j].Distance < _hits[j - 1].Distance; --j)
            std::swap(_hits[j], _hits[j - 1]);
    // A hit with no receiver on its way up does not block what lies behind it: with a plain wall
    // at distance 2 and a receiver at 5, the second is returned. An inactive or destroyed object
    // ends the climb for its hit, and the next hit is tried.
    for (const WorldHit& h : _hits) {
        for (scene::SceneObject* o = h.Object.Get(); o; o = o->Parent()) {
            if (!o->ActiveInHierarchy() || o->IsDestroyed()) break;
            if (HasReceiver(*o)) {
                if (worldPoint) *worldPoint = h.Point;
                return o;
            }
        }
    }
    return nullptr;
}

void Input::CollectReceivers(scene::SceneObject& object) {
    // Callbacks may destroy behaviours or change the component list, so the dispatch loops walk
    // these handles and check each one again just before its call.
    _receivers.clear();
    for (const auto& b : object.Behaviours())
        if (b->IsActiveAndEnabled() && !b->IsDestroyed() && b->ReceivesPointer())
            _receivers.emplace_back(b.get());
}

void Input::DispatchDown(const scene::PointerEvent& e) {
    scene::PointerEvent event = e;
    scene::SceneObject* target = FindReceiver(e.ScreenPosition, &event.WorldPosition);
    // Stored even when null, so a press on empty space that is released over a receiver does not
    // click it.
    _pressed = target;
    if (!target) return;
    CollectReceivers(*target);
    for (size_t i = 0; i < _receivers.size(); ++i)
        if (scene::Behaviour* b = _receivers[i].Get(); b && b->IsActiveAndEnabled()) b->OnPointerDown(event);
}

void Input::DispatchUp(const scene::PointerEvent& e, bool mayClick) {
    scene::SceneObject* pressed = _pressed.Get();
    // Cleared before any callback runs; the local pointer carries the object through the rest of
    // the release.
    _pressed = scene::ObjectRef();
    if (!pressed) return;
    // Collected afresh, so the receivers are those active at the release, which may differ from
    // those that got the press.
    CollectReceivers(*pressed);
    for (size_t i = 0; i < _receivers.size(); ++i)
        if (auto* b = _receivers[i].Get(); b && b->IsActiveAndEnabled())
            if (auto* up = dynamic_cast<IPointerUpReceiver*>(b)) up->OnPointerUp(e);

    // The up callbacks may have deactivated or destroyed the pressed object; the look-up sees that.
    if (!mayClick) return;
    scene::PointerEvent event = e;
    scene::SceneObject* under = FindReceiver(e.ScreenPosition, &event.WorldPosition);
    // The pointer may be stale by now, but it is only compared; it is used again only once the
    // look-up has returned that same object.
    if (under != pressed) return;
    CollectReceivers(*pressed);
    for (size_t i = 0; i < _receivers.size(); ++i)
        if (scene::Behaviour* b = _receivers[i].Get(); b && b->IsActiveAndEnabled()) b->OnPointerClick(event);
}

scene::SceneObject* Input::PressedObject() const {
    // Also null when the press hit no receiver.
    return _held ? _pressed.Get() : nullptr;
}

// ---- axes -------------------------------------------------------------------------------------------------

float Input::GetAxisRaw(Axis axis) const {
    float target = 0;
    if (axis == Axis::Horizontal) {
        // Two keys for one direction count once, and opposite directions cancel to 0.
        if (KeyHeld(Key::Right) || KeyHeld(Key::D)) target += 1;
        if (KeyHeld(Key::Left) || KeyHeld(Key::A)) target -= 1;
    } else if (axis == Axis::Vertical) {
        if (KeyHeld(Key::Up) || KeyHeld(Key::W)) target += 1;
        if (KeyHeld(Key::Down) || KeyHeld(Key::S)) target -= 1;
    }
    return target;
}

void Input::UpdateAxes(float dt) {
    for (size_t i = 0; i < static_cast<size_t>(Axis::Count); ++i) {
        float& value = _axes[i];
        const float target = GetAxisRaw(static_cast<Axis>(i));
        // With a sensitivity of 3 and steps of 0.1 s, a held key moves the value 0, 0.3, 0.6.
        // Reversing at 0.6 makes the product negative, so the value drops to 0 and ends that step
        // at -0.3. Opposite keys held together give target 0 and so fall back at AxisGravity.
        if (target != 0) {
            if (value * target < 0) value = 0; // snap: reversing starts from the middle
            value = math::MoveTowards(value, target, AxisSensitivity * dt);
        } else {
            value = math::MoveTowards(value, 0, AxisGravity * dt);
        }
    }
}

std::optional<Axis> Input::FindAxis(std::string_view name) {
    for (size_t i = 0; i < static_cast<size_t>(Axis::Count); ++i)
        if (AxisNames[i] == name) return static_cast<Axis>(i);
    return std::nullopt;
}

float Input::GetAxis(std::string_view name) const {
    const std::optional<Axis> axis = FindAxis(name);
    // For a name that may be wrong, FindAxis returns an empty result instead of asserting.
    WH_ASSERT(axis.has_value(), "unknown input axis name");
    return GetAxis(*axis);
}

// ---- keys -------------------------------------------------------------------------------------------------

namespace {
// The position is the Key value, cast in both directions, so the order must follow the enum; the
// assertion below checks the count alone. Input scripts and configuration files use these
// spellings.
constexpr std::string_view KeyNames[] = {
    "A",       "B",        "C",         "D",         "E",          "F",           "G",
    "H",       "I",        "J",         "K",         "L",          "M",           "N",
    "O",       "P",        "Q",         "R",         "S",          "T",           "U",
    "V",       "W",        "X",         "Y",         "Z",          "0",           "1",
    "2",       "3",        "4",         "5",         "6",          "7",           "8",
    "9",       "Left",     "Right",     "Up",        "Down",       "Space",       "Enter",
    "Escape",  "Tab",      "Backspace", "LeftShift", "RightShift", "LeftControl", "RightControl",
    "LeftAlt", "RightAlt", "F1",        "F2",        "F3",         "F4",          "F5",
    "F6",      "F7",       "F8",        "F9",        "F10",        "F11",         "F12"};
static_assert(std::size(KeyNames) == static_cast<size_t>(Key::Count), "one name per key");
} // namespace

std::string_view KeyName(Key key) {
    const auto i = static_cast<size_t>(key);
    // Key::Count and larger values give "?" instead of reading past the table.
    return i < std::size(KeyNames) ? KeyNames[i] : std::string_view("?");
}

std::optional<Key> FindKey(std::string_view name) {
    // The match is exact, so "a" does not find "A".
    for (size_t i = 0; i < std::size(KeyNames); ++i)
        if (KeyNames[i] == name) return static_cast<Key>(i);
    return std::nullopt;
}

void RegisterTypes(serial::Registry& registry) {
    // Built from KeyNames, so a key has the same name here as in scripts.
    std::vector<std::pair<std::string, Key>> keys;
    for (size_t i = 0; i < static_cast<size_t>(Key::Count); ++i)
        keys.emplace_back(std::string(KeyNames[i]), static_cast<Key>(i));
    registry.Enum<Key>("Key", std::move(keys));
    registry.Enum<Axis>("InputAxis", {{"Horizontal", Axis::Horizontal}, {"Vertical", Axis::Vertical}});
}

} // namespace wh::input
