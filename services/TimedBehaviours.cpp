/*
 * Both behaviours start a timed wait on the routine runner and act when it ends, through handles
 * that are checked again at that moment.
 */
#include "services/TimedBehaviours.h"

#include "engine/core/Engine.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace wh::services {

void DestroyInTime::OnCreated() {
    scene::ObjectRef self = Object();
    Engine::CurrentService<routines::RoutineRunner>().Start(*this).Wait(LifeTime).Then([self] {
        if (scene::SceneObject* object = self.Get()) scene::Destroy(*object);
    });
}

void AnimTween::Do() {
    // Without this, a second call 0.6 s into a 1 s wait would have its animator switched off after
    // 0.4 s by the first wait.
    _stopper.Stop();
    anim::Animator* animator = _animator.Get();
    if (!animator) return;
    animator->SetEnabled(true);
    animator->Play(_animKey, 0, 0);
    scene::Ref<anim::Animator> target = _animator;
    _stopper = Engine::CurrentService<routines::RoutineRunner>().Start(*this).Wait(_endTime).Then([target] {
        if (anim::Animator* a = target.Get()) a->SetEnabled(false);
    });
}

} // namespace wh::services
