// Counts heap allocations during steady-state frames of the motion modules together: tweens and a looping
// sequence running, a look-at tween made every frame, followers moving, animators written and stepped,
// particles emitting, a damped camera following, routines waiting.
#include "engine/anim/Anim.h"
#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/routines/Routines.h"
#include "engine/scene/Runtime.h"
#include "engine/spline/Spline.h"
#include "engine/tween/Tween.h"

#include <gtest/gtest.h>

#include "tests/support/CountAllocations.h"

namespace wh {
namespace {

TEST(MotionAllocation, SteadyStateFramesAllocateNothing) {
    Engine engine;
    scene::Runtime& runtime = scene::Runtime::Install(engine);
    routines::RoutineRunner& routines = routines::RoutineRunner::Install(engine);
    tween::TweenManager& tweens = tween::TweenManager::Install(engine);
    spline::SplineService::Install(engine);
    anim::AnimService::Install(engine);

    spline::SplinePath& road = runtime.CreateObject("road").AddComponent<spline::SplinePath>();
    for (int i = 0; i < 20; ++i)
        road.Points.push_back({static_cast<float>(i % 3), 0, static_cast<float>(i) * 10});
    std::vector<spline::SplineFollower*> walkers;
    for (int i = 0; i < 10; ++i) {
        auto& f = runtime.CreateObject("walker").AddComponent<spline::SplineFollower>();
        f.Spline = &road;
        f.FollowSpeed = 2;
        walkers.push_back(&f);
    }

    anim::AnimatorController controller;
    controller.States = {{"Idle", "idle", 1, true, 1}, {"Walk", "walk", 1, true, 1}};
    controller.Transitions = {{"Idle", "Walk", {{"Walk", anim::ConditionMode::If, 0}}, false, 1, 0.2f},
                              {"Walk", "Idle", {{"Walk", anim::ConditionMode::IfNot, 0}}, false, 1, 0.2f}};
    std::vector<anim::Animator*> animators;
    for (spline::SplineFollower* w : walkers) {
        auto& a = w->Object().AddComponent<anim::Animator>();
        a.Controller = &controller;
        a.SetRecording(true, 64);
        animators.push_back(&a);
    }
    auto& fx = runtime.CreateObject("fx").AddComponent<anim::ParticleEffect>();
    fx.Loop = true;
    fx.EmissionRate = 200;
    fx.Play();

    scene::SceneObject& patrol = runtime.CreateObject("patrol");
    tween::Sequence s = tweens.CreateSequence();
    int laps = 0;
    s.Append(tweens.LookAt(&patrol, {5, 0, 0}, 0.5f))
        .Append(tweens.Move(&patrol, {5, 0, 0}, 1).SetEase(tween::Ease::Linear))
        .AppendCallback([&laps] { ++laps; })
        .Append(tweens.LookAt(&patrol, {0, 0, 0}, 0.5f))
        .Append(tweens.Move(&patrol, {0, 0, 0}, 1).SetEase(tween::Ease::Linear))
        .SetLoops(-1);
    scene::SceneObject& girl = runtime.CreateObject("girl");
    float bar = 0;
    tweens.Float([&bar] { return bar; }, [&bar](float v) { bar = v; }, 1, 3).SetLoops(-1);

    scene::SceneObject& cam = runtime.CreateObject("Main Camera");
    cam.AddComponent<camera::Camera>();
    cam.AddComponent<camera::CameraBrain>();
    auto& vcam = runtime.CreateObject("vcam").AddComponent<camera::VirtualCamera>();
    vcam.Follow = &walkers[0]->Object();
    vcam.LookAt = &walkers[0]->Object();

    scene::Behaviour& owner = runtime.CreateObject("owner").AddComponent<scene::Behaviour>();
    int ticks = 0;
    routines.Start(owner, [&ticks]() -> routines::Wait {
        ++ticks;
        return routines::Wait::ForSeconds(0.1f);
    });

    const uint32_t walk = anim::Animator::Hash("Walk");
    const uint32_t speed = anim::Animator::Hash("Speed");
    auto frame = [&](int i) {
        for (anim::Animator* a : animators) {
            a->SetBool(walk, (i / 30) % 2 == 0);
            a->SetFloat(speed, 0.5f);
        }
        walkers[0]->MotionOffset.x = 0.5f * static_cast<float>(i % 7);
        tweens.LookAt(&girl, {1, 0, static_cast<float>(i)}, 0.2f); // re-aimed every frame
        engine.Frame(1.0f / 60);
    };
    for (int i = 0; i < 120; ++i) frame(i); // warm-up: pools and buffers reach their working size
    testsupport::AllocationCount count;
    for (int i = 120; i < 420; ++i) frame(i);
    EXPECT_EQ(count.Stop(), 0);
    EXPECT_GT(laps, 0);
    EXPECT_GT(ticks, 30);
    EXPECT_GT(walkers[0]->CurrentPosition(), 0.0f);
    EXPECT_FALSE(fx.Particles().empty());
}

// A sequence's items come from the manager's pool: once as many items were alive at once, a new sequence
// allocates nothing, whichever record it lands in (here one that only ever held a plain tween).
TEST(MotionAllocation, ANewSequenceReusesTheItemsOfEndedOnes) {
    tween::TweenManager tweens;
    float value = 0;
    auto build = [&] {
        tween::Sequence s = tweens.CreateSequence();
        for (int i = 0; i < 6; ++i)
            s.Append(tweens.Float([&value] { return value; }, [&value](float v) { value = v; }, 1, 0.1f))
                .AppendCallback([&value] { value = 0; });
        return s;
    };
    const tween::Sequence first = build();
    for (int i = 0; i < 20 && first.IsActive(); ++i) tweens.Step(0.1f, 0.1f);
    ASSERT_FALSE(first.IsActive());
    // Takes the record the ended sequence was in, last freed and so first reused.
    tweens.Float([&value] { return value; }, [&value](float v) { value = v; }, 1, 10);

    testsupport::AllocationCount count;
    const tween::Sequence second = build();
    EXPECT_EQ(count.Stop(), 0);
    EXPECT_TRUE(second.IsActive());
}

} // namespace
} // namespace wh
