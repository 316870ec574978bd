/*
 * Each late frame runs one Step: Decide picks a motion from the animator, a running phase drives
 * the sine terms of that motion's pose, and the limbs ease towards it. Rotations are rebuilt from
 * the rest values Capture stored, so Capture has to run before a limb is first written. Decide
 * also keeps state between frames: the triggers seen last time, the gesture's remaining time and
 * the last classified state name.
 */
#include "look/FigureRig.h"

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/serial/Registry.h"

#include <cmath>

namespace wh::look {
namespace {

// Target angles in degrees, x for swing and y for spread. Zero means the rest rotation, so a limb
// that a motion does not mention eases back to rest.
struct Pose {
    Vector2 Body{0, 0}, Head{0, 0}, LeftArm{0, 0}, RightArm{0, 0}, LeftLeg{0, 0}, RightLeg{0, 0};
    float Lift = 0;
};

} // namespace

void FigureRig::Reflect(serial::TypeInfo<FigureRig>& t) {
    t.Field("Animator", &FigureRig::Animator)
        .Field("Poses", &FigureRig::Poses)
        .Field("Body", &FigureRig::Body)
        .Field("Head", &FigureRig::Head)
        .Field("LeftArm", &FigureRig::LeftArm)
        .Field("RightArm", &FigureRig::RightArm)
        .Field("LeftLeg", &FigureRig::LeftLeg)
        .Field("RightLeg", &FigureRig::RightLeg)
        .Field("StrideAngle", &FigureRig::StrideAngle)
        .Field("ArmSwing", &FigureRig::ArmSwing)
        .Field("BobHeight", &FigureRig::BobHeight)
        .Field("CycleRate", &FigureRig::CycleRate)
        .Field("Responsiveness", &FigureRig::Responsiveness);
}

void FigureRig::Capture() {
    // A reference that resolves to nothing leaves its limb uncaptured, and Step then skips it, so
    // a figure may lack parts.
    auto capture = [](const scene::TransformRef& ref, Limb& limb) {
        if (scene::Transform* t = ref.Get()) {
            limb.Rest = t->LocalRotation();
            limb.Captured = true;
        }
    };
    capture(Body, _body);
    capture(Head, _head);
    capture(LeftArm, _leftArm);
    capture(RightArm, _rightArm);
    capture(LeftLeg, _leftLeg);
    capture(RightLeg, _rightLeg);
    if (scene::Transform* b = Body.Get()) _bodyRestPosition = b->LocalPosition();
    _captured = true;
}

void FigureRig::OnStart() {
    if (!Animator) Animator = Object().GetComponentInParent<anim::Animator>();
    Capture();
}

void FigureRig::OnLateFrame() {
    if (!Engine::HasCurrent()) return;
    Step(Engine::Current().Time().DeltaTime);
}

// Picks the motion by priority: a playing controller state, then a running gesture, then the first
// parameter entry that holds, then Idle. Triggers are examined before all of these, so their
// rising edges are recorded even while a state decides the motion.
FigureMotion FigureRig::Decide(float dt) {
    anim::Animator* a = Animator.Get();
    const FigurePoses* poses = Poses.Get();
    if (!a || !poses) return FigureMotion::Idle;
    // One-shot gestures start when their trigger goes up.
    const auto& triggers = poses->Triggers();
    // One bit per trigger index, which is why the list must not outgrow the 64 bits that
    // FigurePoses::MaxTriggers allows.
    uint64_t set = 0;
    for (size_t i = 0; i < triggers.size(); ++i) {
        if (!a->IsTriggerSet(triggers[i].Hash)) continue;
        set |= uint64_t{1} << i;
        // A trigger that stays up starts its gesture once; it must be seen down before it can
        // start again. If two go up in the same step, the later one in the list takes over.
        if (_triggersSet & (uint64_t{1} << i)) continue;
        _gesture = triggers[i].Seconds;
        _gestureMotion = triggers[i].Motion;
    }
    _triggersSet = set;

    const std::string_view motion = a->CurrentMotion();
    if (!motion.empty()) {
        // Names come from the controller and stay put: classify only when the state changes.
        if (motion.data() != _lastMotionData || motion.size() != _lastMotionSize) {
            _lastMotionData = motion.data();
            _lastMotionSize = motion.size();
            _stateMotion = poses->MotionForState(motion);
        }
        return _stateMotion;
    }
    // Tested before the subtraction, so the last step is shown in full: with 0.05 s left and a
    // step of 0.1 s the gesture still plays, and the remaining -0.05 counts as finished. Time is
    // spent only on steps that get this far.
    if (_gesture > 0) {
        _gesture -= dt;
        return _gestureMotion;
    }
    for (const FigurePoses::CompiledEntry& e : poses->ParameterEntries()) {
        // An entry without bools starts as true and leaves the choice to its float. Otherwise one
        // set bool is enough, and the float, if named, must hold as well.
        bool holds = e.Bools.empty();
        for (uint32_t b : e.Bools) holds = holds || a->GetBool(b);
        if (holds && e.HasFloat) holds = a->GetFloat(e.Float) > e.Above;
        if (holds) return e.Motion;
    }
    return FigureMotion::Idle;
}

void FigureRig::Step(float dt) {
    // Covers a direct call to Step before OnStart; the rest pose must be read before the first
    // rotation is written.
    if (!_captured) Capture();
    // A negative step would make the easing factor below negative and push limbs away from their
    // target.
    if (dt < 0) dt = 0;
    _motion = Decide(dt);

    // Cycles per second. With the default 1.7, Run gives 2.72, Angry and Throw 3.74, Idle and
    // Stunned 0.595.
    float rate = CycleRate;
    if (_motion == FigureMotion::Run) rate *= 1.6f;
    if (_motion == FigureMotion::Angry || _motion == FigureMotion::Throw) rate *= 2.2f;
    if (_motion == FigureMotion::Idle || _motion == FigureMotion::Stunned) rate *= 0.35f;
    // Wraps after 64 whole turns, so the float keeps its precision over a long session and the
    // sine does not jump at the wrap.
    _phase = std::fmod(_phase + dt * rate * 2 * math::Pi, 2 * math::Pi * 64);
    const float s = math::Sin(_phase), c = math::Cos(_phase);

    // Angles: x swings a limb forward when negative (the limbs hang along -y and the scene's forward is +z);
    // z raises the right arm outward when positive and the left one when negative.
    Pose p;
    switch (_motion) {
    case FigureMotion::Idle:
        p.LeftArm = {2 * s, -4};
        p.RightArm = {-2 * s, 4};
        p.Lift = 0.008f * s;
        p.Head = {2 * c, 0};
        break;
    case FigureMotion::Walk:
        // Legs swing in opposition, and each arm opposes the leg on its own side. At s = 1 with
        // the defaults the left leg is at -32 (forward) and the left arm at 28 (back).
        p.LeftLeg = {-StrideAngle * s, 0};
        p.RightLeg = {StrideAngle * s, 0};
        p.LeftArm = {ArmSwing * s, -6};
        p.RightArm = {-ArmSwing * s, 6};
        // The absolute value raises the body twice per cycle, once for each foot.
        p.Lift = BobHeight * std::abs(s);
        p.Body = {4, 0};
        break;
    case FigureMotion::Run:
        // The constant -10 shifts the whole swing forward: with the default stride a leg moves
        // between -58 and 38 degrees.
        p.LeftLeg = {-StrideAngle * 1.5f * s - 10, 0};
        p.RightLeg = {StrideAngle * 1.5f * s - 10, 0};
        p.LeftArm = {ArmSwing * 1.6f * s - 10, -10};
        p.RightArm = {-ArmSwing * 1.6f * s - 10, 10};
        p.Lift = BobHeight * 2 * std::abs(s);
        p.Body = {12, 0};
        break;
    case FigureMotion::Attack:
        p.RightArm = {-95 + 25 * s, 10};
        p.LeftArm = {-30, -15};
        p.Body = {10, 0};
        p.RightLeg = {-15, 0};
        break;
    case FigureMotion::Inject:
        p.RightArm = {-80, 5};
        p.LeftArm = {-50, -20};
        p.Head = {12, 0};
        break;
    case FigureMotion::Cheer:
        p.LeftArm = {-10, -150 + 15 * s};
        p.RightArm = {-10, 150 - 15 * s};
        // Only the positive half of the sine lifts, so the figure hops and then stays down for
        // half a cycle.
        p.Lift = 0.06f * std::max(0.0f, s);
        break;
    case FigureMotion::Angry:
        p.LeftArm = {-20, -70 + 12 * s};
        p.RightArm = {-20, 70 - 12 * s};
        p.LeftLeg = {-8 * s, 0};
        p.RightLeg = {8 * s, 0};
        p.Head = {6 * c, 0};
        p.Body = {6, 0};
        break;
    case FigureMotion::Stunned:
        p.Body = {-14, 6 * s};
        p.Head = {-12, 8 * s};
        p.LeftArm = {0, -80};
        p.RightArm = {0, 80};
        break;
    case FigureMotion::Throw:
        p.RightArm = {-150 + 60 * s, 8};
        p.LeftArm = {-20, -12};
        p.Body = {6, 0};
        break;
    }

    // Ease towards the pose: exponential smoothing, frame-rate independent.
    const float k = 1 - std::exp(-Responsiveness * dt);
    auto apply = [&](const scene::TransformRef& ref, Limb& limb, Vector2 target) {
        scene::Transform* t = ref.Get();
        if (!t || !limb.Captured) return;
        limb.Angles += (target - limb.Angles) * k;
        const Quaternion swing = math::AngleAxis(limb.Angles.x * math::Deg2Rad, Vector3(1, 0, 0));
        const Quaternion spread = math::AngleAxis(limb.Angles.y * math::Deg2Rad, Vector3(0, 0, 1));
        // Swing is applied first, then spread, then the rest rotation. Starting from Rest each
        // time keeps rounding errors from piling up in the transform.
        t->SetLocalRotation(limb.Rest * spread * swing);
    };
    apply(Body, _body, p.Body);
    apply(Head, _head, p.Head);
    apply(LeftArm, _leftArm, p.LeftArm);
    apply(RightArm, _rightArm, p.RightArm);
    apply(LeftLeg, _leftLeg, p.LeftLeg);
    apply(RightLeg, _rightLeg, p.RightLeg);
    if (scene::Transform* b = Body.Get()) {
        _bodyLift += (p.Lift - _bodyLift) * k;
        // Set from the captured rest position rather than added to the current one, so the bob
        // cannot drift.
        b->SetLocalPosition(_bodyRestPosition + Vector3(0, _bodyLift, 0));
    }
}

} // namespace wh::look
