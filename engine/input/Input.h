// Pointer and keyboard input, and pointer dispatch to UI and scene receivers.
//
// Every platform backend (headless, desktop, web) feeds the same event queue: PushPointer, PushKey,
// SetScreenSize, SetSafeArea. The queue is consumed once per frame in the Input frame step, in order:
// the primary pointer's state flags are set, and each press and release is dispatched at once.
//
// Dispatch: a press goes to the UI receiver under the pointer (found by the registered UI raycaster),
// and only when there is none to the nearest scene object that has a pointer receiver, found by the
// registered world raycaster (physics). A receiver object is the first object, from the hit object up
// through its ancestors, that carries an active behaviour whose ReceivesPointer() is true; every such
// behaviour on it gets the callback, in component order. A release delivers OnPointerUp to the pressed
// object's receivers that implement IPointerUpReceiver, and a click when the object found under the
// pointer at the release is the pressed one.
//
// The primary pointer is the first one to go down while no pointer is held; other pointers are ignored
// until it goes up.
#pragma once

#include "engine/core/Math.h"
#include "engine/input/InputScript.h"
#include "engine/scene/Events.h"
#include "engine/scene/Handle.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace wh {
class Engine;
}
namespace wh::serial {
class Registry;
}
namespace wh::scene {
class Behaviour;
class SceneObject;
} // namespace wh::scene

namespace wh::input {

// An axis-aligned rectangle in pixels (y up).
struct Rect {
    Vector2 Min{0, 0};
    Vector2 Max{0, 0};
    float Width() const { return Max.x - Min.x; }
    float Height() const { return Max.y - Min.y; }
    Vector2 Size() const { return Max - Min; }
    Vector2 Center() const { return (Min + Max) * 0.5f; }
    bool Contains(Vector2 p) const { return p.x >= Min.x && p.x <= Max.x && p.y >= Min.y && p.y <= Max.y; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// What a world raycast found: the object hit, where, and how far from the camera.
struct WorldHit {
    scene::ObjectRef Object;
    Vector3 Point{0, 0, 0};
    float Distance = 0;
};

// Casts the ray from the live camera through a pixel; registered by the physics module.
class IWorldRaycaster {
public:
    virtual ~IWorldRaycaster() = default;
    // Appends every object the ray through `pixel` hits, nearest first.
    virtual void RaycastAllFromScreen(Vector2 pixel, std::vector<WorldHit>& hits) = 0;
};

// Finds the UI receiver object under a pixel; registered by the UI module.
class IUiRaycaster {
public:
    virtual ~IUiRaycaster() = default;
    // The topmost UI object under `pixel` that has a pointer receiver, or null.
    virtual scene::SceneObject* FindUiReceiver(Vector2 pixel) = 0;
};

// A pointer receiver that also wants to know when the press it received ends, wherever the pointer is.
class IPointerUpReceiver {
public:
    virtual ~IPointerUpReceiver() = default;
    virtual void OnPointerUp(const scene::PointerEvent& event) = 0;
};

// Cancel ends a press the way Up does but never clicks (a touch taken away by the system).
enum class PointerAction : uint8_t { Down, Move, Up, Cancel };

// Named axes. "Horizontal": left arrow or A gives -1, right arrow or D +1; "Vertical": down or S, up or W.
enum class Axis : uint8_t { Horizontal, Vertical, Count };

class Input {
public:
    Input();
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // Adds the input service and its Input frame-step hook.
    static Input& Install(Engine& engine);

    // ---- The platform feed (queued; applied in the next Input step) -------------------------------------
    // Events that arrive while the engine is paused are dropped: nothing the player did then counts. A
    // pointer or key held when the pause began is let go at the first step after it, since its release
    // may have come during the pause.
    void PushPointer(PointerAction action, Vector2 pixel, int pointerId = 0);
    void PushKey(Key key, bool down);
    // Applied at once; the safe area follows the whole screen until the platform sets one.
    void SetScreenSize(Vector2 pixels);
    void SetSafeArea(const Rect& pixels);
    // Plays `script` from now on: in every Input step, the events of frames up to the current one are fed.
    void PlayScript(InputScript script);
    bool ScriptFinished() const { return _scriptNext >= _script.Events.size(); }

    // ---- Primary pointer state for the current frame --------------------------------------------------
    bool PointerWentDown() const { return _wentDown; }
    bool PointerWentUp() const { return _wentUp; }
    bool PointerHeld() const { return _held; }
    Vector2 PointerPosition() const { return _position; } // pixels, y up
    Vector2 ScreenSize() const { return _screenSize; }
    // The safe area, clamped to the screen.
    Rect SafeArea() const;

    // ---- Keyboard and axes -----------------------------------------------------------------------------
    bool KeyHeld(Key key) const { return _keys[Index(key)]; }
    bool KeyWentDown(Key key) const { return _keysDown[Index(key)]; }
    bool KeyWentUp(Key key) const { return _keysUp[Index(key)]; }
    // Smoothed value in [-1, 1]: moves toward the keys' target at AxisSensitivity per second, jumps to 0
    // when the target flips sign, and falls back to 0 at AxisGravity per second once the keys are
    // released. Driven by unscaled time, so it works while the game is paused.
    float GetAxis(Axis axis) const { return _axes[static_cast<size_t>(axis)]; }
    // The same by name ("Horizontal", "Vertical"); an unknown name is a programming error.
    float GetAxis(std::string_view name) const;
    // The keys' target (-1, 0 or 1) without smoothing.
    float GetAxisRaw(Axis axis) const;
    static std::optional<Axis> FindAxis(std::string_view name);
    float AxisSensitivity = 3.0f;
    float AxisGravity = 3.0f;

    // ---- Dispatch ---------------------------------------------------------------------------------------
    void SetUiRaycaster(IUiRaycaster* raycaster) { _ui = raycaster; }
    void SetWorldRaycaster(IWorldRaycaster* raycaster) { _world = raycaster; }
    IUiRaycaster* UiRaycaster() const { return _ui; }
    IWorldRaycaster* WorldRaycaster() const { return _world; }
    // The object that received the current press, while the pointer is held (null otherwise).
    scene::SceneObject* PressedObject() const;
    // The receiver object for a pointer at `pixel`: UI first, then the world. `worldPoint` gets the hit
    // point.
    scene::SceneObject* FindReceiver(Vector2 pixel, Vector3* worldPoint = nullptr);

    // The Input frame step: feeds due script events, then applies the queue. Public for tests.
    void Step(uint64_t frame, float unscaledDelta);

private:
    struct Event {
        enum class Kind : uint8_t { Pointer, Key } Type = Kind::Pointer;
        PointerAction Action = PointerAction::Down;
        Vector2 Pixel{0, 0};
        int PointerId = 0;
        Key KeyCode = Key::Space;
        bool KeyDown = false;
    };
    static size_t Index(Key key) { return static_cast<size_t>(key); }

    void ApplyPointer(const Event& e);
    void DispatchDown(const scene::PointerEvent& e);
    void DispatchUp(const scene::PointerEvent& e, bool mayClick);
    // Behaviours of `object` that receive the pointer, into _receivers.
    void CollectReceivers(scene::SceneObject& object);
    static bool HasReceiver(const scene::SceneObject& object);
    void UpdateAxes(float unscaledDelta);
    void FeedScript(uint64_t frame);

    void LetGoAfterPause();

    const Engine* _engine = nullptr; // the engine it was installed on, for its pause state
    uint64_t _pausesSeen = 0;
    std::vector<Event> _queue;
    std::vector<Event> _applying;
    std::vector<WorldHit> _hits;
    std::vector<scene::Ref<scene::Behaviour>> _receivers;

    bool _wentDown = false;
    bool _wentUp = false;
    bool _held = false;
    int _primaryId = -1;
    Vector2 _position{0, 0};
    Vector2 _screenSize{0, 0};
    Rect _safeArea;
    bool _safeAreaSet = false;
    scene::ObjectRef _pressed;

    bool _keys[static_cast<size_t>(Key::Count)] = {};
    bool _keysDown[static_cast<size_t>(Key::Count)] = {};
    bool _keysUp[static_cast<size_t>(Key::Count)] = {};
    float _axes[static_cast<size_t>(Axis::Count)] = {};

    InputScript _script;
    size_t _scriptNext = 0;

    IUiRaycaster* _ui = nullptr;
    IWorldRaycaster* _world = nullptr;
};

// Registers the input enums (Key, Axis) so that configuration files can name them.
void RegisterTypes(serial::Registry& registry);

} // namespace wh::input
