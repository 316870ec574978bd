/*
 * Runs a state machine per animator: writes set parameters, Advance moves time and fires at most
 * one transition, and the renderer reads the resulting state, motion and blend weight. The
 * controller holds the shared description and compiles its names into indices and hashes on first
 * lookup; each animator holds its own parameters, state and fade. EnsureInitialised comes first in
 * writes, plays and updates, so a controller assigned late or swapped is taken up there. Enter is
 * the single place where a state change starts a fade.
 */
#include "engine/anim/Anim.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"

#include <algorithm>
#include <unordered_map>

namespace wh::anim {

namespace {
// Built on first use, so hashing a name during static initialisation elsewhere finds a constructed
// map.
std::unordered_map<uint32_t, std::string>& Names() {
    static std::unordered_map<uint32_t, std::string> names;
    return names;
}
// Read when an animator first initialises; later changes do not reach animators already set up.
bool g_recordByDefault = false;
size_t g_recordCapacity = 256;
// As a transition's From, this text always means any state, even if a state bears the same name.
constexpr std::string_view AnyState = "Any";
} // namespace

// ---- controller -----------------------------------------------------------------------------------

void AnimatorController::Reflect(serial::TypeInfo<AnimatorController>& t) {
    t.Field("DefaultState", &AnimatorController::DefaultState)
        .Field("Parameters", &AnimatorController::Parameters)
        .Field("States", &AnimatorController::States)
        .Field("Transitions", &AnimatorController::Transitions);
}

// Resolves names once so the search in Advance compares integers. The conditions of all
// transitions lie in one array, and each transition keeps a start and a count: two transitions
// with 2 and 1 conditions get starts 0 and 2. The results are mutable caches, rebuilt on the next
// lookup after Invalidate.
void AnimatorController::Compile() const {
    _stateHashes.clear();
    for (const AnimatorState& s : States) _stateHashes.push_back(Animator::Hash(s.Name));
    _transitions.clear();
    _conditions.clear();
    for (const AnimatorTransition& t : Transitions) {
        CompiledTransition c{};
        // -2 means not resolved yet; it must differ from -1, which is a valid source.
        c.From = t.From == AnyState ? -1 : -2;
        if (c.From == -2) {
            const uint32_t h = Animator::Hash(t.From);
            for (size_t i = 0; i < _stateHashes.size(); ++i)
                if (_stateHashes[i] == h) c.From = static_cast<int>(i);
        }
        c.To = -1;
        const uint32_t to = Animator::Hash(t.To);
        for (size_t i = 0; i < _stateHashes.size(); ++i)
            if (_stateHashes[i] == to) c.To = static_cast<int>(i);
        // A transition is rejected before its conditions are appended, so the ranges of the others
        // stay correct. One bad entry does not disable the controller.
        if (c.From == -2 || c.To < 0) {
            Log::Error(Format("animator controller %s: transition %s -> %s names a state it does not have",
                              AssetName().c_str(), t.From.c_str(), t.To.c_str()));
            continue;
        }
        // ConditionsHold is true for an empty list, so such a transition would fire on the first
        // update in its source state.
        if (t.Conditions.empty() && !t.HasExitTime) {
            Log::Error(
                Format("animator controller %s: transition %s -> %s has neither conditions nor an exit time",
                       AssetName().c_str(), t.From.c_str(), t.To.c_str()));
            continue;
        }
        c.FirstCondition = static_cast<uint32_t>(_conditions.size());
        c.ConditionCount = static_cast<uint32_t>(t.Conditions.size());
        c.HasExitTime = t.HasExitTime;
        c.ExitTime = t.ExitTime;
        c.Duration = t.Duration > 0 ? t.Duration : 0;
        for (const AnimatorCondition& k : t.Conditions)
            _conditions.push_back({Animator::Hash(k.Parameter), k.Mode, k.Threshold});
        _transitions.push_back(c);
    }
    _compiled = true;
}

// Compiles on demand; with duplicate names the first state is returned.
int AnimatorController::FindState(uint32_t nameHash) const {
    if (!_compiled) Compile();
    for (size_t i = 0; i < _stateHashes.size(); ++i)
        if (_stateHashes[i] == nameHash) return static_cast<int>(i);
    return -1;
}

// Gives -1 only when there are no states. A default name that matches none falls back to the first
// state.
int AnimatorController::DefaultStateIndex() const {
    if (States.empty()) return -1;
    if (DefaultState.empty()) return 0;
    const int i = FindState(Animator::Hash(DefaultState));
    return i >= 0 ? i : 0;
}

const std::vector<AnimatorController::CompiledTransition>& AnimatorController::CompiledTransitions() const {
    if (!_compiled) Compile();
    return _transitions;
}

const std::vector<AnimatorController::CompiledCondition>& AnimatorController::CompiledConditions() const {
    if (!_compiled) Compile();
    return _conditions;
}

// ---- names ----------------------------------------------------------------------------------------

uint32_t Animator::Hash(std::string_view name) {
    // The multiplication is meant to wrap at 32 bits, and the cast to uint8_t keeps bytes above
    // 127 from being sign-extended. Changing either changes the hashes.
    uint32_t h = 2166136261u;
    for (char c : name) {
        h ^= static_cast<uint8_t>(c);
        h *= 16777619u;
    }
    auto& names = Names();
    // A known hash keeps its first name, so on a collision the second name is shown as the first.
    if (names.find(h) == names.end()) names.emplace(h, std::string(name));
    return h;
}

// Entries are never erased and map nodes do not move, so the returned view stays valid as the map
// grows. Unknown hashes give "?".
std::string_view Animator::NameOf(uint32_t hash) {
    const auto& names = Names();
    auto it = names.find(hash);
    return it == names.end() ? std::string_view("?") : std::string_view(it->second);
}

std::string_view AnimatorEvent::Name() const {
    return Animator::NameOf(Hash);
}

// ---- parameters -----------------------------------------------------------------------------------

void Animator::Reflect(serial::TypeInfo<Animator>& t) {
    t.Field("Controller", &Animator::Controller)
        .Field("UpdateMode", &Animator::UpdateMode)
        .Field("Speed", &Animator::Speed);
}

// The pointer is good only until _params grows.
Animator::Param* Animator::FindParam(uint32_t hash) {
    for (Param& p : _params)
        if (p.Hash == hash) return &p;
    return nullptr;
}

const Animator::Param* Animator::FindParam(uint32_t hash) const {
    return const_cast<Animator*>(this)->FindParam(hash);
}

// The type is used only when the parameter is created; an existing one keeps its own, and the
// setter then writes the Bool or Float field regardless. Use the reference before the next call
// that may add a parameter.
Animator::Param& Animator::Touch(uint32_t hash, ParameterType type) {
    EnsureInitialised();
    if (Param* p = FindParam(hash)) return *p;
    // Parameters the controller does not declare are made on first write, so code may drive an
    // animator that has no controller (the renderer reads the values).
    _params.push_back(Param{hash, type, 0, false});
    return _params.back();
}

void Animator::SetBool(uint32_t hash, bool value) {
    Touch(hash, ParameterType::Bool).Bool = value;
    Record(AnimatorEvent::Kind::SetBool, hash, value ? 1.0f : 0.0f);
}

void Animator::SetFloat(uint32_t hash, float value) {
    Touch(hash, ParameterType::Float).Float = value;
    Record(AnimatorEvent::Kind::SetFloat, hash, value);
}

// Stays set until a transition that tests it fires or ResetTrigger clears it. Setting it twice
// before that still fires once, but records two events.
void Animator::SetTrigger(uint32_t hash) {
    Touch(hash, ParameterType::Trigger).Bool = true;
    Record(AnimatorEvent::Kind::SetTrigger, hash, 1);
}

void Animator::ResetTrigger(uint32_t hash) {
    Touch(hash, ParameterType::Trigger).Bool = false;
    Record(AnimatorEvent::Kind::ResetTrigger, hash, 0);
}

// Reading never creates a parameter: an unknown one is false here and 0 in GetFloat.
bool Animator::GetBool(uint32_t hash) const {
    const Param* p = FindParam(hash);
    return p && p->Bool;
}

float Animator::GetFloat(uint32_t hash) const {
    const Param* p = FindParam(hash);
    return p ? p->Float : 0.0f;
}

bool Animator::IsTriggerSet(uint32_t hash) const {
    const Param* p = FindParam(hash);
    return p && p->Type == ParameterType::Trigger && p->Bool;
}

// ---- states ---------------------------------------------------------------------------------------

void Animator::EnsureInitialised() {
    if (!_initialised) {
        _initialised = true;
        _params.reserve(16);
        // A capacity above zero means recording was switched on explicitly before this point, and
        // that choice is kept.
        if (g_recordByDefault && _recordCapacity == 0) SetRecording(true, g_recordCapacity);
    }
    // The controller may be assigned (or swapped) after creation: take up its parameters and states.
    const AnimatorController* c = Controller.Get();
    // The usual way out, also for an animator that never had a controller, since both pointers are
    // then null.
    if (c == _initialisedFor) return;
    _initialisedFor = c;
    // The old index refers to the former controller's state list and would pick an unrelated state
    // in the new one.
    _previous = -1;
    if (!c) {
        _state = -1;
        return;
    }
    // Parameters already present keep value and type, so values written before the controller
    // arrived, or carried over a swap, win over the defaults.
    for (const AnimatorParameter& p : c->Parameters)
        if (!FindParam(Hash(p.Name)))
            _params.push_back(Param{Hash(p.Name), p.Type, p.DefaultFloat, p.DefaultBool});
    // A state with the same name in the new controller carries on at its current time. Otherwise
    // the default state starts from 0 without a fade.
    _state = _stateHash ? c->FindState(_stateHash) : -1;
    if (_state < 0) {
        const int first = c->DefaultStateIndex();
        if (first >= 0) Enter(first, Hash(c->States[first].Name), 0, 0);
    }
}

const AnimatorState* Animator::StateAt(int index) const {
    const AnimatorController* c = Controller.Get();
    // States is a public list that may shrink after an index was stored, so the index is checked
    // on each use.
    if (!c || index < 0 || index >= static_cast<int>(c->States.size())) return nullptr;
    return &c->States[index];
}

// The current state must be moved to the previous slot before it is overwritten. If a fade was
// still running, its outgoing state is forgotten. With no earlier state there is nothing to fade
// from, so the duration becomes 0 and the new state has full weight at once.
void Animator::Enter(int stateIndex, uint32_t hash, float normalizedTime, float blend) {
    _previous = _state;
    _previousHash = _stateHash;
    _previousTime = _normalizedTime;
    _state = stateIndex;
    _stateHash = hash;
    _normalizedTime = normalizedTime;
    _blendElapsed = 0;
    _blendDuration = _previousHash != 0 ? blend : 0;
}

void Animator::Play(uint32_t stateHash, int layer, float normalizedTime) {
    EnsureInitialised();
    // Recorded before the checks, so plays on other layers and of unknown states show up too.
    Record(AnimatorEvent::Kind::Play, stateHash, normalizedTime, layer);
    if (layer != 0) return;
    const AnimatorController* c = Controller.Get();
    int index = -1;
    if (c) {
        index = c->FindState(stateHash);
        // With a controller an unknown state leaves the current one running.
        if (index < 0) {
            Log::Warning(Format("Animator on %s: state '%.*s' could not be found", Object().Name().c_str(),
                                static_cast<int>(NameOf(stateHash).size()), NameOf(stateHash).data()));
            return;
        }
    }
    // Without a controller the index stays -1 and the hash alone identifies the state. The blend
    // of 0 makes Play a cut.
    Enter(index, stateHash, normalizedTime, 0);
}

std::string_view Animator::CurrentStateName() const {
    return _stateHash ? NameOf(_stateHash) : std::string_view();
}

std::string_view Animator::PreviousStateName() const {
    // The previous hash outlives the fade, so the weight decides whether a name is shown.
    return BlendWeight() < 1 && _previousHash ? NameOf(_previousHash) : std::string_view();
}

std::string_view Animator::CurrentMotion() const {
    const AnimatorState* s = StateAt(_state);
    if (s) return s->Motion.empty() ? std::string_view(s->Name) : std::string_view(s->Motion);
    return CurrentStateName(); // without a controller a played state is its own motion
}

float Animator::BlendWeight() const {
    // No fade means full weight, and the test also avoids dividing by zero. With a duration of
    // 0.1, an elapsed 0.025 gives 0.25.
    if (_blendDuration <= 0) return 1;
    return std::min(1.0f, _blendElapsed / _blendDuration);
}

bool Animator::ConditionsHold(const AnimatorController& c,
                              const AnimatorController::CompiledTransition& t) const {
    // All conditions must hold. A parameter that does not exist counts as false and 0, so IfNot
    // passes on it, as does Less with a threshold of 1. The negated comparisons make a NaN value
    // fail both Greater and Less.
    const auto& conditions = c.CompiledConditions();
    for (uint32_t i = 0; i < t.ConditionCount; ++i) {
        const auto& k = conditions[t.FirstCondition + i];
        const Param* p = FindParam(k.Parameter);
        const bool b = p && p->Bool;
        const float f = p ? p->Float : 0.0f;
        switch (k.Mode) {
        case ConditionMode::If:
            if (!b) return false;
            break;
        case ConditionMode::IfNot:
            if (b) return false;
            break;
        case ConditionMode::Greater:
            if (!(f > k.Threshold)) return false;
            break;
        case ConditionMode::Less:
            if (!(f < k.Threshold)) return false;
            break;
        }
    }
    return true;
}

void Animator::ConsumeTriggers(const AnimatorController& c, const AnimatorController::CompiledTransition& t) {
    // Clears just the triggers this transition names; others stay pending for later transitions.
    const auto& conditions = c.CompiledConditions();
    for (uint32_t i = 0; i < t.ConditionCount; ++i)
        if (Param* p = FindParam(conditions[t.FirstCondition + i].Parameter);
            p && p->Type == ParameterType::Trigger)
            p->Bool = false;
}

void Animator::Advance(float deltaSeconds) {
    EnsureInitialised();
    const float dt = deltaSeconds * Speed;
    // Fade and state times share dt, so Speed scales both, and a Speed of 0 freezes them.
    _blendElapsed += dt;
    if (const AnimatorState* s = StateAt(_state)) {
        // The floor keeps a zero length from dividing by zero.
        const float length = s->Length > 1e-4f ? s->Length : 1e-4f;
        // With length 2 and speed 1, a dt of 0.5 adds 0.25. A looping state is not wrapped: after
        // three cycles the value is 3, so an exit time once passed stays passed until the state
        // changes.
        _normalizedTime += dt * s->Speed / length;
        if (!s->Loop && _normalizedTime > 1) _normalizedTime = 1;
        // The outgoing state keeps moving so that it does not freeze during the fade.
        if (const AnimatorState* prev = StateAt(_previous)) {
            const float pl = prev->Length > 1e-4f ? prev->Length : 1e-4f;
            _previousTime += dt * prev->Speed / pl;
            if (!prev->Loop && _previousTime > 1) _previousTime = 1;
        }
    } else if (_stateHash) {
        _normalizedTime += dt; // a state without a controller: one second per cycle
    }
    const AnimatorController* c = Controller.Get();
    if (!c || _state < 0) return;
    // One transition per update: the current state's own transitions, then those from any state.
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& t : c->CompiledTransitions()) {
            // Within a pass the list order is the priority. A transition from any state is skipped
            // when it leads to the current state; otherwise a condition that stays true would
            // restart that state on each update.
            if (pass == 0 ? t.From != _state : (t.From != -1 || t.To == _state)) continue;
            if (t.HasExitTime && _normalizedTime < t.ExitTime) continue;
            if (!ConditionsHold(*c, t)) continue;
            // Done only once the transition is certain to fire, so a failed check leaves its
            // triggers set.
            ConsumeTriggers(*c, t);
            Enter(t.To, Hash(c->States[t.To].Name), 0, t.Duration);
            // Ending here means a chain of transitions takes one update per step.
            return;
        }
}

// ---- record ---------------------------------------------------------------------------------------

void Animator::SetRecording(bool on, size_t capacity) {
    // A capacity of 0 stands for off, so recording needs at least one slot; Record also divides by
    // it. Each call discards earlier events.
    _recordCapacity = on ? std::max<size_t>(capacity, 1) : 0;
    _record.clear();
    _record.resize(_recordCapacity);
    _recordHead = _recordCount = _dropped = 0;
}

void Animator::SetRecordByDefault(bool on, size_t capacity) {
    g_recordByDefault = on;
    g_recordCapacity = capacity;
}

void Animator::Record(AnimatorEvent::Kind kind, uint32_t hash, float value, int layer) {
    if (_recordCapacity == 0) return;
    AnimatorEvent e;
    e.Type = kind;
    e.Hash = hash;
    e.Value = value;
    e.Layer = layer;
    e.Frame = Engine::HasCurrent() ? Engine::Current().Time().FrameCount : 0;
    // The head is the oldest event and the write goes just past the newest. With capacity 3 and a
    // full ring at head 0, the new event lands in slot 0, the head moves to 1 and one drop is
    // counted.
    _record[(_recordHead + _recordCount) % _recordCapacity] = e;
    if (_recordCount < _recordCapacity) {
        ++_recordCount;
    } else {
        _recordHead = (_recordHead + 1) % _recordCapacity;
        ++_dropped;
    }
}

std::vector<AnimatorEvent> Animator::Recorded() const {
    std::vector<AnimatorEvent> out;
    out.reserve(_recordCount);
    // Copies from oldest to newest, undoing the wrap of the ring.
    for (size_t i = 0; i < _recordCount; ++i) out.push_back(_record[(_recordHead + i) % _recordCapacity]);
    return out;
}

void Animator::ClearRecord() {
    // The slots and the capacity stay, so recording goes on.
    _recordHead = _recordCount = _dropped = 0;
}

// ---- lifetime -------------------------------------------------------------------------------------

void Animator::OnCreated() {
    EnsureInitialised();
}

void Animator::OnEnabled() {
    // Without a service the animator stays unregistered and moves only when Advance is called
    // directly.
    if (AnimService* s = AnimService::Find()) {
        s->_animators.push_back(this);
        _registered = true;
    }
}

void Animator::OnDisabled() {
    if (_registered)
        if (AnimService* s = AnimService::Find())
            AnimService::Remove(s->_animators, this, s->_animatorHoles, s->_stepping);
    // Makes a second call do nothing, which the destructor relies on.
    _registered = false;
}

Animator::~Animator() {
    // Takes the pointer out of the service's list even if the animator was never disabled, so Step
    // cannot reach a destroyed object.
    OnDisabled();
}

} // namespace wh::anim
