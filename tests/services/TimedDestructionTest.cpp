/*
 * Checks behaviours that act after a delay or on a tap. The first test runs TimedDestructorSystem
 * in a bare ECS pipeline with a fixed frame time, while the others step a whole Engine frame by
 * frame through a shared fixture. That fixture installs the scene, animation and routine services
 * on one engine, and scene objects are made between BeginBuild and EndBuild. Time moves only when
 * a test runs the pipeline or calls Advance, so the results don't depend on the real clock.
 */
#include "app/TimeService.h"
#include "engine/anim/Anim.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ecs/Ecs.h"
#include "engine/routines/Routines.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "services/TapBehaviours.h"
#include "services/TimedBehaviours.h"
#include "services/TimedDestructorSystem.h"

#include <gtest/gtest.h>

namespace wh::services {
namespace {

constexpr float FrameDelta = 0.1f;

struct DestroyCase {
    float Delay;
    int DestroyedInRun; // 1-based run of the list that destroys it
};

TEST(TimedDestructorSystem, EachEntityGoesInTheFirstRunAfterItsTimeIsUsedUp) {
    ecs::World world;
    ecs::Systems pipeline{world};
    app::TimeService time{0, FrameDelta, 0};
    pipeline.Add<TimedDestructorSystem>();
    // The time service is injected before Init, so it is in place before the first run.
    pipeline.Inject(time);
    pipeline.Init();

    // A delay of 0.25 outlasts two frames of 0.1 and is used up in the third, hence run 3. Zero
    // and negative delays go in the first run. The positive delays lie midway between multiples of
    // 0.1, so float rounding can't move them to a neighbouring run, and the repeated 0.35 shows
    // two entities going in the same run.
    const DestroyCase cases[] = {{0, 1},     {-1, 1},    {0.05f, 1}, {0.25f, 3},
                                 {0.35f, 4}, {0.35f, 4}, {0.95f, 10}};
    std::vector<ecs::Entity> entities;
    for (const DestroyCase& c : cases) {
        ecs::Entity e = world.NewEntity();
        e.Get<DestroyTag>().DestroyTime = c.Delay;
        entities.push_back(e);
    }
    // Twelve runs go past the last expected removal in run 10, so the check also covers runs with
    // nothing left to destroy.
    for (int run = 1; run <= 12; ++run) {
        pipeline.Run();
        for (size_t i = 0; i < entities.size(); ++i)
            EXPECT_EQ(entities[i].IsAlive(), run < cases[i].DestroyedInRun)
                << "delay " << cases[i].Delay << " after run " << run;
    }
    pipeline.Destroy();
}

class TimedBehavioursTest : public ::testing::Test {
protected:
    // The engine is declared first because the services below are installed on it as the members
    // are initialised in order.
    Engine engine;
    scene::Runtime& runtime = scene::Runtime::Install(engine);
    anim::AnimService& anims = anim::AnimService::Install(engine);
    routines::RoutineRunner& routines = routines::RoutineRunner::Install(engine);

    // Runs whole frames until the time is covered: 0.4 s at 0.05 s is eight frames. The small
    // tolerance keeps the rounding error in the summed time from adding a ninth.
    void Advance(float seconds, float dt = 0.05f) {
        for (float t = 0; t < seconds - 1e-4f; t += dt) engine.Frame(dt);
    }
    // The build has already ended when the reference is returned, so fields set by the caller come
    // too late for anything that reads them during the build.
    template <class T> T& Build(const char* name) {
        runtime.BeginBuild();
        T& behaviour = runtime.CreateObject(name).AddComponent<T>();
        runtime.EndBuild();
        return behaviour;
    }
};

TEST_F(TimedBehavioursTest, DestroyInTimeRemovesItsObjectAfterItsLifetime) {
    runtime.BeginBuild();
    scene::SceneObject& object = runtime.CreateObject("spark");
    object.AddComponent<DestroyInTime>().LifeTime = 0.5f;
    runtime.EndBuild();
    // The reference object can be asked after the destruction, when using the plain C++ reference
    // would be undefined.
    scene::ObjectRef ref = object;
    // The two checks stand at about 0.4 s and 0.6 s, on either side of the 0.5 s lifetime and at
    // least a frame away from it.
    Advance(0.4f);
    EXPECT_NE(ref.Get(), nullptr);
    Advance(0.2f);
    EXPECT_EQ(ref.Get(), nullptr);
}

TEST_F(TimedBehavioursTest, ASecondDoRestartsTheStateAndTheWholeWait) {
    anim::AnimatorController controller;
    controller.DefaultState = "Idle";
    controller.States = {{"Idle", "idle", 1, true, 1}, {"Pop", "pop", 1, true, 1}};
    runtime.BeginBuild();
    scene::SceneObject& object = runtime.CreateObject("badge");
    anim::Animator& animator = object.AddComponent<anim::Animator>();
    animator.Controller = &controller;
    AnimTween& tween = object.AddComponent<AnimTween>();
    tween._animator = &animator;
    tween._animKey = "Pop";
    tween._endTime = 1;
    runtime.EndBuild();
    // Switched off first, so that the check after Do proves that Do turns the animator on.
    animator.SetEnabled(false);

    tween.Do();
    EXPECT_TRUE(animator.Enabled());
    EXPECT_EQ(animator.CurrentStateName(), "Pop");
    Advance(0.1f);
    tween.Do();
    // Now 1.05 s have passed since the first call but only 0.95 s since the second. A wait left
    // over from the first call would already have switched the animator off.
    Advance(0.95f);
    EXPECT_TRUE(animator.Enabled()) << "1 s after the first call, the second call's wait still runs";
    EXPECT_TRUE(tween.Playing());
    Advance(0.1f);
    EXPECT_FALSE(animator.Enabled());
    EXPECT_FALSE(tween.Playing());
}

TEST_F(TimedBehavioursTest, TapAnimTriggerFindsItsAnimatorOrDoesNothingQuietly) {
    runtime.BeginBuild();
    scene::SceneObject& button = runtime.CreateObject("button");
    scene::SceneObject& child = runtime.CreateObject("icon", &button);
    anim::AnimatorController controller;
    controller.Parameters = {{"Bounce", anim::ParameterType::Trigger, 0, false}};
    anim::Animator& animator = child.AddComponent<anim::Animator>();
    animator.Controller = &controller;
    runtime.EndBuild();

    // Capturing starts before the trigger is built, because the message is expected from the build
    // and not from the press.
    LogCapture log;
    runtime.BeginBuild();
    TapAnimTrigger& found = button.AddComponent<TapAnimTrigger>();
    found._triggerKey = "Bounce";
    runtime.EndBuild();
    EXPECT_TRUE(log.Contains("Animator not set"));
    // The animator sits on the child object and was never assigned to the trigger. The press must
    // still reach it, even though the build logged that it was not set.
    found.OnPointerDown({});
    EXPECT_TRUE(animator.IsTriggerSet(anim::Animator::Hash("Bounce")));

    TapAnimTrigger& bare = Build<TapAnimTrigger>("bare");
    bare._triggerKey = "Bounce";
    // Drops what building the object logged, so the last check covers the press alone.
    log.Clear();
    bare.OnPointerDown({});
    EXPECT_TRUE(log.Lines().empty()) << "a press without any animator does nothing and logs nothing";
}

} // namespace
} // namespace wh::services
