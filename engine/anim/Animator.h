// Animators: named bool, float and trigger parameters driving a state machine from a controller asset.
//
// Parameters are addressed by a 32-bit hash of their name (Animator::Hash, computed once by the caller;
// the string overloads hash on every call). A state names a procedural motion that the renderer poses
// from CurrentMotion() and NormalizedTime(); transitions fire on parameter conditions and exit times.
// Animators advance in FrameStep::Animation (see Anim.h); a disabled animator does not advance.
// Every parameter write and state play can be recorded (bounded ring, off unless switched on) for tests
// and traces.
#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/serial/Registry.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wh::anim {

enum class ParameterType : uint8_t { Float, Bool, Trigger };
enum class ConditionMode : uint8_t { If, IfNot, Greater, Less }; // If on a trigger: the trigger is set
enum class AnimatorUpdateMode : uint8_t { Normal, UnscaledTime };

struct AnimatorParameter {
    std::string Name;
    ParameterType Type = ParameterType::Bool;
    float DefaultFloat = 0;
    bool DefaultBool = false;
};

struct AnimatorCondition {
    std::string Parameter;
    ConditionMode Mode = ConditionMode::If;
    float Threshold = 0;
};

struct AnimatorState {
    std::string Name;
    std::string Motion; // the procedural motion the renderer plays ("walk", "idle", ...)
    float Speed = 1;
    bool Loop = true;
    float Length = 1; // seconds of one cycle at speed 1
};

struct AnimatorTransition {
    std::string From; // a state name, or "Any"
    std::string To;
    std::vector<AnimatorCondition> Conditions;
    bool HasExitTime = false;
    float ExitTime = 1;    // normalised time of the source state
    float Duration = 0.1f; // cross-fade seconds
};

class AnimatorController : public serial::StoredAsset {
public:
    std::string DefaultState; // the first state when empty
    std::vector<AnimatorParameter> Parameters;
    std::vector<AnimatorState> States;
    std::vector<AnimatorTransition> Transitions;

    static void Reflect(serial::TypeInfo<AnimatorController>& t);

    // Index of a state by name hash, or -1.
    int FindState(uint32_t nameHash) const;
    int DefaultStateIndex() const;
    // Call after editing the lists in code once the controller has been used.
    void Invalidate() { _compiled = false; }

    struct CompiledCondition {
        uint32_t Parameter;
        ConditionMode Mode;
        float Threshold;
    };
    struct CompiledTransition {
        int From; // -1: any state
        int To;
        uint32_t FirstCondition, ConditionCount;
        bool HasExitTime;
        float ExitTime, Duration;
    };
    const std::vector<CompiledTransition>& CompiledTransitions() const;
    const std::vector<CompiledCondition>& CompiledConditions() const;

private:
    void Compile() const;
    mutable bool _compiled = false;
    mutable std::vector<uint32_t> _stateHashes;
    mutable std::vector<CompiledTransition> _transitions;
    mutable std::vector<CompiledCondition> _conditions;
};

struct AnimatorEvent {
    enum class Kind : uint8_t { SetBool, SetFloat, SetTrigger, ResetTrigger, Play };
    Kind Type = Kind::SetBool;
    uint32_t Hash = 0; // parameter or state name
    float Value = 0;   // bool as 0/1, float value, normalised time for Play
    int Layer = 0;
    uint64_t Frame = 0;
    std::string_view Name() const;
};

class Animator : public scene::Behaviour {
public:
    serial::AssetRef<AnimatorController> Controller;
    AnimatorUpdateMode UpdateMode = AnimatorUpdateMode::Normal;
    float Speed = 1;

    std::string_view TypeName() const override { return "Animator"; }
    static void Reflect(serial::TypeInfo<Animator>& t);

    // FNV-1a of the name; the name is remembered so records and logs can show it.
    static uint32_t Hash(std::string_view name);
    static std::string_view NameOf(uint32_t hash);

    void SetBool(uint32_t hash, bool value);
    void SetFloat(uint32_t hash, float value);
    void SetTrigger(uint32_t hash);
    void ResetTrigger(uint32_t hash);
    bool GetBool(uint32_t hash) const;
    float GetFloat(uint32_t hash) const;
    bool IsTriggerSet(uint32_t hash) const;
    void SetBool(std::string_view name, bool value) { SetBool(Hash(name), value); }
    void SetFloat(std::string_view name, float value) { SetFloat(Hash(name), value); }
    void SetTrigger(std::string_view name) { SetTrigger(Hash(name)); }
    void ResetTrigger(std::string_view name) { ResetTrigger(Hash(name)); }
    bool GetBool(std::string_view name) const { return GetBool(Hash(name)); }
    float GetFloat(std::string_view name) const { return GetFloat(Hash(name)); }

    // Jumps to a state at a normalised time. Only layer 0 exists; other layers are recorded and ignored.
    void Play(uint32_t stateHash, int layer = 0, float normalizedTime = 0);
    void Play(std::string_view state, int layer = 0, float normalizedTime = 0) {
        Play(Hash(state), layer, normalizedTime);
    }

    std::string_view CurrentStateName() const;
    uint32_t CurrentStateHash() const { return _stateHash; }
    std::string_view CurrentMotion() const;
    float NormalizedTime() const { return _normalizedTime; }
    // The state being faded out and the weight of the current one (1 when no fade runs).
    std::string_view PreviousStateName() const;
    float PreviousNormalizedTime() const { return _previousTime; }
    float BlendWeight() const;

    // Advances the state machine by `deltaSeconds` (the service passes scaled or real time by UpdateMode).
    void Advance(float deltaSeconds);

    // Recording of writes and plays, for tests and traces.
    void SetRecording(bool on, size_t capacity = 256);
    bool Recording() const { return _recordCapacity > 0; }
    std::vector<AnimatorEvent> Recorded() const;
    size_t DroppedRecords() const { return _dropped; }
    void ClearRecord();
    // Animators created from now on record from the start.
    static void SetRecordByDefault(bool on, size_t capacity = 256);

    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    ~Animator() override;

private:
    struct Param {
        uint32_t Hash;
        ParameterType Type;
        float Float;
        bool Bool;
    };
    Param* FindParam(uint32_t hash);
    const Param* FindParam(uint32_t hash) const;
    Param& Touch(uint32_t hash, ParameterType type);
    void Record(AnimatorEvent::Kind kind, uint32_t hash, float value, int layer = 0);
    const AnimatorState* StateAt(int index) const;
    void Enter(int stateIndex, uint32_t hash, float normalizedTime, float blend);
    bool ConditionsHold(const AnimatorController& c, const AnimatorController::CompiledTransition& t) const;
    void ConsumeTriggers(const AnimatorController& c, const AnimatorController::CompiledTransition& t);
    void EnsureInitialised();

    std::vector<Param> _params;
    int _state = -1; // index in the controller, -1 without one
    uint32_t _stateHash = 0;
    float _normalizedTime = 0;
    int _previous = -1;
    uint32_t _previousHash = 0;
    float _previousTime = 0;
    float _blendElapsed = 0, _blendDuration = 0;
    bool _initialised = false;
    bool _registered = false;
    const AnimatorController* _initialisedFor = nullptr;
    std::vector<AnimatorEvent> _record;
    size_t _recordCapacity = 0, _recordHead = 0, _recordCount = 0, _dropped = 0;
};

} // namespace wh::anim
