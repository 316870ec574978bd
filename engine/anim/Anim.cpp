/*
 * Keeps the lists of registered animators and particle effects and advances them from an engine
 * hook. Install creates the service and hooks Step; components find the service through Find, add
 * themselves when enabled and leave through Remove when disabled. Step walks the lists by index
 * and closes holes only after both loops, so a component may join or leave in the middle of a
 * step. RegisterTypes hands the serialiser the names under which this module's types and fields
 * are known.
 */
#include "engine/anim/Anim.h"

#include "engine/core/Engine.h"
#include "engine/serial/Registry.h"

#include <algorithm>

namespace wh::anim {

namespace {
// Lets components reach the service without an Engine reference; null while no service exists.
AnimService* g_service = nullptr;
}

AnimService::AnimService() {
    _animators.reserve(128);
    _effects.reserve(64);
    g_service = this;
}

AnimService::~AnimService() {
    // A newer service may have taken the pointer over, so it is cleared only by the one it still
    // points to.
    if (g_service == this) g_service = nullptr;
}

AnimService& AnimService::Install(Engine& engine) {
    AnimService& s = engine.AddService<AnimService>();
    // The hook holds references to the service and the engine, so both must outlive it.
    engine.AddHook(FrameOrder::Animation,
                   [&s, &engine] { s.Step(engine.Time().DeltaTime, engine.Time().UnscaledDeltaTime); });
    return s;
}

AnimService* AnimService::Find() {
    return g_service;
}

void AnimService::Step(float scaledDelta, float unscaledDelta) {
    // While this is non-zero, Remove writes null instead of erasing, which would shift items under
    // the running index and skip one.
    ++_stepping;
    // The count is fixed before the loop: an animator added meanwhile waits for the next step, and
    // indexing survives a reallocation by push_back.
    for (size_t i = 0, n = _animators.size(); i < n; ++i)
        if (Animator* a = _animators[i])
            a->Advance(a->UpdateMode == AnimatorUpdateMode::UnscaledTime ? unscaledDelta : scaledDelta);
    for (size_t i = 0, n = _effects.size(); i < n; ++i)
        if (ParticleEffect* e = _effects[i]) e->Advance(scaledDelta);
    --_stepping;
    // Runs after the counter drops, when no loop holds an index any more.
    if (_animatorHoles) std::erase(_animators, nullptr);
    if (_effectHoles) std::erase(_effects, nullptr);
    _animatorHoles = _effectHoles = false;
}

void RegisterTypes(serial::Registry& r) {
    r.Enum<ParameterType>("AnimatorParameterType", {{"Float", ParameterType::Float},
                                                    {"Bool", ParameterType::Bool},
                                                    {"Trigger", ParameterType::Trigger}});
    r.Enum<ConditionMode>("AnimatorConditionMode", {{"If", ConditionMode::If},
                                                    {"IfNot", ConditionMode::IfNot},
                                                    {"Greater", ConditionMode::Greater},
                                                    {"Less", ConditionMode::Less}});
    r.Enum<AnimatorUpdateMode>("AnimatorUpdateMode", {{"Normal", AnimatorUpdateMode::Normal},
                                                      {"UnscaledTime", AnimatorUpdateMode::UnscaledTime}});
    r.Record<AnimatorParameter>("AnimatorParameter")
        .Field("Name", &AnimatorParameter::Name)
        .Field("Type", &AnimatorParameter::Type)
        .Field("DefaultFloat", &AnimatorParameter::DefaultFloat)
        .Field("DefaultBool", &AnimatorParameter::DefaultBool);
    r.Record<AnimatorCondition>("AnimatorCondition")
        .Field("Parameter", &AnimatorCondition::Parameter)
        .Field("Mode", &AnimatorCondition::Mode)
        .Field("Threshold", &AnimatorCondition::Threshold);
    r.Record<AnimatorState>("AnimatorState")
        .Field("Name", &AnimatorState::Name)
        .Field("Motion", &AnimatorState::Motion)
        .Field("Speed", &AnimatorState::Speed)
        .Field("Loop", &AnimatorState::Loop)
        .Field("Length", &AnimatorState::Length);
    r.Record<AnimatorTransition>("AnimatorTransition")
        .Field("From", &AnimatorTransition::From)
        .Field("To", &AnimatorTransition::To)
        .Field("Conditions", &AnimatorTransition::Conditions)
        .Field("HasExitTime", &AnimatorTransition::HasExitTime)
        .Field("ExitTime", &AnimatorTransition::ExitTime)
        .Field("Duration", &AnimatorTransition::Duration);
    r.Asset<AnimatorController>("AnimatorController");
    r.Behaviour<Animator>("Animator");
    r.Behaviour<ParticleEffect>("ParticleEffect");
}

} // namespace wh::anim
