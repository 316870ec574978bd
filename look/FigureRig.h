// Poses a character built from primitives (a body, a head, arms and legs on joint pivots) by what its
// animator says. Which motion (walk, run, idle, attack, ...) a state or a parameter stands for comes from
// a FigurePoses asset (FigurePoses.h); without one the figure idles. How each motion looks is here. Limbs
// ease towards each pose, so changes of motion blend. Runs after the animators, in the late frame; touches
// only the limbs' local rotations and the body's height, never the character's own transform, and never
// the animator.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Handle.h"
#include "engine/serial/Registry.h"
#include "look/FigurePoses.h"

#include <cstdint>
#include <string_view>

namespace wh::anim {
class Animator;
}
namespace wh::look {

class FigureRig : public scene::Behaviour {
public:
    scene::Ref<anim::Animator> Animator; // empty: the first animator on this object or above it
    serial::AssetRef<FigurePoses> Poses; // empty: always idle
    scene::TransformRef Body, Head, LeftArm, RightArm, LeftLeg, RightLeg;
    float StrideAngle = 32; // degrees each way at a walk
    float ArmSwing = 28;
    float BobHeight = 0.04f;
    float CycleRate = 1.7f;    // walking steps (both feet) per second
    float Responsiveness = 12; // how fast limbs reach a new pose, per second

    std::string_view TypeName() const override { return "FigureRig"; }
    static void Reflect(serial::TypeInfo<FigureRig>& t);

    void OnStart() override;
    void OnLateFrame() override;

    FigureMotion CurrentMotion() const { return _motion; }
    // Advances the pose by `deltaSeconds` (OnLateFrame passes the frame's scaled delta).
    void Step(float deltaSeconds);

private:
    struct Limb {
        Quaternion Rest{1, 0, 0, 0};
        Vector2 Angles{0, 0}; // current swing (about x) and spread (about z), degrees
        bool Captured = false;
    };
    FigureMotion Decide(float deltaSeconds);
    void Capture();

    Limb _body, _head, _leftArm, _rightArm, _leftLeg, _rightLeg;
    Vector3 _bodyRestPosition{0, 0, 0};
    float _bodyLift = 0;
    float _phase = 0;
    float _gesture = 0; // seconds left of a one-shot gesture
    FigureMotion _gestureMotion = FigureMotion::Idle;
    FigureMotion _motion = FigureMotion::Idle;
    uint64_t _triggersSet = 0; // bit i: Poses->Triggers()[i] was set last frame
    const char* _lastMotionData = nullptr;
    size_t _lastMotionSize = 0;
    FigureMotion _stateMotion = FigureMotion::Idle;
    bool _captured = false;
};

} // namespace wh::look
