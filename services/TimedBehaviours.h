// Small timed scene behaviours: an object that destroys itself after its lifetime, and an animation state
// played for a fixed time before its animator is switched off.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/routines/Routines.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Handle.h"

#include <string>

namespace wh::services {

class DestroyInTime : public scene::Behaviour {
public:
    std::string_view TypeName() const override { return "DestroyInTime"; }
    void OnCreated() override;

    float LifeTime = 1; // seconds from the object's creation
};

class AnimTween : public scene::Behaviour {
public:
    std::string_view TypeName() const override { return "AnimTween"; }
    // Plays _animKey from its start with the animator on, and switches the animator off _endTime seconds
    // later; a call while playing restarts the state and the whole wait.
    void Do();
    bool Playing() const { return _stopper.IsRunning(); }

    scene::Ref<anim::Animator> _animator;
    std::string _animKey;
    float _endTime = 1;

private:
    routines::Routine _stopper;
};

} // namespace wh::services
