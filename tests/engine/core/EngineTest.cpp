/*
 * Drives engines frame by frame and checks the order of their hooks, the clock, the physics
 * accumulator, service lifetime, the current engine and pausing. The hook tests let callbacks
 * write into local variables, call Frame, and compare the record with what the frame should have
 * done. Each test builds its own engine, so clock, hooks and services start fresh. Frame deltas
 * are chosen against the fixed step of 0.02: a first frame of 0.02 runs the physics steps exactly
 * once.
 */
#include "engine/core/Engine.h"

#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <vector>

namespace wh {
namespace {

TEST(Engine, RunsTheStepsOfAFrameInOrder) {
    Engine engine;
    std::vector<std::string> order;
    // Listed in the reverse of the expected order, so running hooks simply as they were registered
    // would fail.
    const std::pair<FrameStep, const char*> steps[] = {
        {FrameStep::Render, "render"},     {FrameStep::Destruction, "destroy"},
        {FrameStep::LateUpdate, "late"},   {FrameStep::Animation, "anim"},
        {FrameStep::Tweens, "tweens"},     {FrameStep::Routines, "routines"},
        {FrameStep::Update, "update"},     {FrameStep::Contacts, "contacts"},
        {FrameStep::Simulate, "simulate"}, {FrameStep::PhysicsStep, "physics"},
        {FrameStep::Input, "input"},
    };
    for (auto [step, name] : steps)
        engine.AddHook(step, [&order, n = std::string(name)] { order.push_back(n); });
    engine.Frame(0.02f);
    const std::vector<std::string> expected{"input",  "physics", "simulate", "contacts", "update", "routines",
                                            "tweens", "anim",    "late",     "destroy",  "render"};
    EXPECT_EQ(order, expected);
}

// Lower order values run first and equal ones keep their registration order: -1 gives "a", then
// the two hooks at 5 give "b" and "c". The removed hook at 0 would have made it "axbc".
TEST(Engine, HooksOfOneStepRunByOrderThenRegistration) {
    Engine engine;
    std::string seen;
    engine.AddHook(
        FrameStep::Update, [&] { seen += "b"; }, 5);
    engine.AddHook(
        FrameStep::Update, [&] { seen += "a"; }, -1);
    engine.AddHook(
        FrameStep::Update, [&] { seen += "c"; }, 5);
    const int removed = engine.AddHook(
        FrameStep::Update, [&] { seen += "x"; }, 0);
    engine.RemoveHook(removed);
    engine.Frame(0.01f);
    EXPECT_EQ(seen, "abc");
}

// The named positions of the modules run in the order a frame needs, whatever order the modules were
// installed in: loads finish before input dispatch, path followers after the behaviours moved, a
// replacing scene load after deferred destruction and before asset collection, layout before drawing.
TEST(Engine, NamedFramePositionsRunInTheOrderOfTheTable) {
    Engine engine;
    // Equal to the frame delta below, so the three physics positions run once each; a smaller step
    // would repeat their names and a larger one would leave them out.
    engine.Time().FixedDeltaTime = 0.02f;
    const std::pair<FramePosition, const char*> table[] = {
        {FrameOrder::AssetLoads, "asset loads"},
        {FrameOrder::BuildListLoads, "build list loads"},
        {FrameOrder::PointerInput, "pointer input"},
        {FrameOrder::BehaviourPhysicsStep, "behaviour physics step"},
        {FrameOrder::PhysicsSimulate, "simulate"},
        {FrameOrder::PhysicsContacts, "contacts"},
        {FrameOrder::BehaviourUpdate, "behaviour update"},
        {FrameOrder::PathFollowers, "path followers"},
        {FrameOrder::Routines, "routines"},
        {FrameOrder::Tweens, "tweens"},
        {FrameOrder::Animation, "animation"},
        {FrameOrder::BehaviourLateUpdate, "late update"},
        {FrameOrder::DeferredDestruction, "destruction"},
        {FrameOrder::PendingSceneLoad, "pending scene load"},
        {FrameOrder::AssetCollection, "asset collection"},
        {FrameOrder::UiLayout, "ui layout"},
        {FrameOrder::Draw, "draw"},
    };
    std::vector<std::string> expected, order;
    for (const auto& [at, name] : table) expected.emplace_back(name);
    // Registers from the last row to the first. The index is unsigned, so it is tested before the
    // decrement and the loop ends after row 0.
    for (size_t i = std::size(table); i-- > 0;)
        engine.AddHook(table[i].first, [&order, n = std::string(table[i].second)] { order.push_back(n); });
    engine.Frame(0.02f);
    EXPECT_EQ(order, expected);
}

TEST(Engine, HooksMayAddAndRemoveHooksWhileTheirStepRuns) {
    Engine engine;
    std::string seen;
    int lateRuns = 0;
    int victim = 0;
    // Enough additions to make the hook list grow while the adding hook runs; its captures must survive.
    const std::string tag = "a hook whose captured text lives on the heap";
    // The tag is captured by value and read before and after the additions: its characters 0 and 2
    // give "a" and "h". The victim is captured by reference because its id is assigned only after
    // this hook is registered. On the second frame the same id is removed again, which must do no
    // harm.
    engine.AddHook(FrameStep::Update, [&, tag] {
        seen += tag.substr(0, 1);
        // Once the added hooks have run, the count is 64 and no further batch is added.
        if (lateRuns == 0)
            for (int i = 0; i < 64; ++i)
                engine.AddHook(
                    FrameStep::Update, [&] { ++lateRuns; }, -5);
        engine.RemoveHook(victim);
        seen += tag.substr(2, 1);
    });
    victim = engine.AddHook(
        FrameStep::Update, [&] { seen += "x"; }, 10);
    engine.Frame(0.01f);
    EXPECT_EQ(seen, "ah") << "the removed hook must not run, even later in the same step";
    EXPECT_EQ(lateRuns, 0) << "hooks added during a step run from the next time it comes";
    engine.Frame(0.01f);
    EXPECT_EQ(lateRuns, 64);
    EXPECT_EQ(seen, "ahah");
}

// Time left over from a frame carries into the next. With a delta of 0.05 a frame holds two and a
// half steps, so four frames must give 10 steps, not 8; with 0.01 a step comes due every second
// frame, 5 in 10 frames.
TEST(Engine, FixedStepsFollowTheAccumulator) {
    struct Case {
        float FrameDelta;
        int Frames;
        int ExpectedSteps;
    };
    const Case cases[] = {{0.02f, 50, 50}, {0.01f, 10, 5}, {1.0f / 60, 60, 50}, {0.05f, 4, 10}};
    for (const Case& c : cases) {
        Engine engine;
        int steps = 0;
        engine.AddHook(FrameStep::PhysicsStep, [&] { ++steps; });
        for (int i = 0; i < c.Frames; ++i) engine.Frame(c.FrameDelta);
        EXPECT_EQ(steps, c.ExpectedSteps) << "frame delta " << c.FrameDelta;
    }
}

// The 2 second frame advances game time by only a third of a second, while RealTime takes it
// whole. At half scale the next 0.1 becomes 0.05, so Time ends near 0.383.
TEST(Engine, ClockCapsTheDeltaAndScalesIt) {
    Engine engine;
    engine.Frame(2.0f);
    EXPECT_FLOAT_EQ(engine.Time().DeltaTime, 1.0f / 3.0f);
    EXPECT_DOUBLE_EQ(engine.Time().RealTime, 2.0);
    engine.Time().TimeScale = 0.5f;
    engine.Frame(0.1f);
    EXPECT_FLOAT_EQ(engine.Time().DeltaTime, 0.05f);
    EXPECT_FLOAT_EQ(engine.Time().UnscaledDeltaTime, 0.1f);
    EXPECT_NEAR(engine.Time().Time, 1.0 / 3.0 + 0.05, 1e-6);
    EXPECT_EQ(engine.Time().FrameCount, 2u);
}

// CurrentDelta depends on when it is asked: 0.02 inside a physics step, the frame's own 0.03 once
// the frame is over. The start value of -1 would remain if the hook never ran.
TEST(Engine, PhysicsStepSeesTheFixedDelta) {
    Engine engine;
    float seen = -1;
    bool inStep = false;
    engine.AddHook(FrameStep::PhysicsStep, [&] {
        seen = engine.Time().CurrentDelta();
        inStep = engine.Time().InPhysicsStep;
    });
    engine.Frame(0.03f);
    EXPECT_FLOAT_EQ(seen, 0.02f);
    EXPECT_TRUE(inStep);
    EXPECT_FALSE(engine.Time().InPhysicsStep);
    EXPECT_FLOAT_EQ(engine.Time().CurrentDelta(), 0.03f);
}

// Counts destructions through a pointer, so the counter must outlive the engine that owns the
// service.
struct Counter {
    int* Destroyed;
    explicit Counter(int* d) : Destroyed(d) {}
    ~Counter() { ++*Destroyed; }
};

TEST(Engine, ServicesAreFoundByTypeAndDestroyedWithTheEngine) {
    int destroyed = 0;
    {
        Engine engine;
        EXPECT_EQ(engine.FindService<Counter>(), nullptr);
        Counter& c = engine.AddService<Counter>(&destroyed);
        EXPECT_EQ(&engine.Service<Counter>(), &c);
        EXPECT_EQ(&Engine::Current(), &engine);
    }
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(Engine::HasCurrent());
}

// Destroying the older engine leaves the newer one current, and destroying the newer one
// afterwards must not bring back the one already gone.
TEST(Engine, CurrentIsTheNewestLiveEngineWhateverTheOrderOfDestruction) {
    auto first = std::make_unique<Engine>();
    auto second = std::make_unique<Engine>();
    EXPECT_EQ(&Engine::Current(), second.get());
    first.reset(); // the older one goes first
    EXPECT_EQ(&Engine::Current(), second.get());
    second.reset();
    EXPECT_FALSE(Engine::HasCurrent()) << "a destroyed engine must never become current again";
}

} // namespace
} // namespace wh

namespace wh {
namespace {

// While paused only the picture is drawn: no step that moves the game runs, no time passes (scaled, real
// or physics), and resuming goes on from the same clock.
TEST(Engine, APausedEngineDrawsButAdvancesNothing) {
    Engine engine;
    std::vector<FrameStep> ran;
    // Hooks every step by casting 0 up to Count, so a step added to the enum before Count is
    // covered without a change here. The loop variable is captured by value, since each hook must
    // remember its own step.
    for (int s = 0; s < static_cast<int>(FrameStep::Count); ++s)
        engine.AddHook(static_cast<FrameStep>(s), [&ran, s] { ran.push_back(static_cast<FrameStep>(s)); });
    engine.Frame(0.02f);
    // A copy, not a reference, so it keeps the values from before the pause.
    const Clock before = engine.Time();
    EXPECT_EQ(engine.PauseCount(), 0u);

    engine.SetPaused(true);
    engine.SetPaused(true); // pausing a paused engine is one pause
    EXPECT_EQ(engine.PauseCount(), 1u);
    ran.clear();
    for (int i = 0; i < 10; ++i) engine.Frame(0.02f);
    // Exactly ten Render entries: one for each paused frame, and nothing from another step.
    EXPECT_EQ(ran, std::vector<FrameStep>(10, FrameStep::Render));
    // Exact comparison is right here, because a paused frame must add nothing at all, not even a
    // rounding error.
    EXPECT_EQ(engine.Time().Time, before.Time);
    EXPECT_EQ(engine.Time().RealTime, before.RealTime);
    EXPECT_EQ(engine.Time().FixedTime, before.FixedTime);
    EXPECT_EQ(engine.Time().FrameCount, before.FrameCount);
    EXPECT_EQ(engine.Time().DeltaTime, 0);

    engine.SetPaused(false);
    ran.clear();
    engine.Frame(0.02f);
    EXPECT_EQ(ran.front(), FrameStep::Input);
    EXPECT_EQ(engine.Time().FrameCount, before.FrameCount + 1);
    EXPECT_NEAR(engine.Time().Time, before.Time + 0.02, 1e-6);
    // One physics step for the resumed 0.02 frame; the ten paused frames, 0.2 seconds in all, must
    // not be caught up.
    EXPECT_NEAR(engine.Time().FixedTime, before.FixedTime + 0.02, 1e-6);
}

} // namespace
} // namespace wh
