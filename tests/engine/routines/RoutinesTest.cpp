/*
 * Runs chains and step functions on a real engine and scene runtime, advancing time by hand with
 * Frames. Callbacks made by Note write their name and the engine's frame number into log, so a
 * test checks both the order and the exact frame of each call. At the default step of 0.25 s a
 * wait of 0.5 s ends on the second frame. Routines belong to an owner behaviour and end by
 * themselves, through a handle, through StopAll or with that owner.
 */
#include "engine/routines/Routines.h"

#include "engine/core/Engine.h"
#include "engine/scene/Runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wh::routines {
namespace {

class RoutinesTest : public ::testing::Test {
protected:
    Engine engine;
    scene::Runtime& runtime = scene::Runtime::Install(engine);
    RoutineRunner& routines = RoutineRunner::Install(engine);
    scene::Behaviour& owner = runtime.CreateObject("owner").AddComponent<scene::Behaviour>();
    std::vector<std::string> log;

    void Frames(int n, float dt = 0.25f) {
        for (int i = 0; i < n; ++i) engine.Frame(dt);
    }
    // The frame number is read when the callback runs, not when it is made, so "later@2" means it
    // ran in frame 2.
    std::function<void()> Note(std::string what) {
        return [this, what] { log.push_back(what + "@" + std::to_string(engine.Time().FrameCount)); };
    }
};

TEST_F(RoutinesTest, ChainRunsUntilItsFirstWaitAtOnce) {
    routines.Start(owner).Then(Note("now")).Wait(0.5f).Then(Note("later")).WaitFrame().Then(Note("next"));
    EXPECT_EQ(log, (std::vector<std::string>{"now@0"}));
    Frames(1);
    EXPECT_EQ(log.size(), 1u);
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"now@0", "later@2"}));
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"now@0", "later@2", "next@3"}));
    EXPECT_EQ(routines.RunningCount(), 0u);
}

TEST_F(RoutinesTest, ScaledAndRealTimeWaits) {
    engine.Time().TimeScale = 0.5f;
    // At half speed one scaled second takes two real ones, so eight frames of 0.25 s, against four
    // for the real-time wait.
    routines.Start(owner).Wait(1).Then(Note("scaled"));
    routines.Start(owner).WaitRealtime(1).Then(Note("real"));
    Frames(4); // 1 s real, 0.5 s scaled
    EXPECT_EQ(log, (std::vector<std::string>{"real@4"}));
    Frames(4);
    EXPECT_EQ(log, (std::vector<std::string>{"real@4", "scaled@8"}));
}

TEST_F(RoutinesTest, StepRoutineRepeatsUntilDone) {
    int count = 0;
    routines.Start(owner, [&]() -> Wait {
        ++count;
        return count < 3 ? Wait::ForSeconds(0.25f) : Wait::Done();
    });
    EXPECT_EQ(count, 1) << "the first step runs inside Start";
    Frames(1);
    EXPECT_EQ(count, 2);
    Frames(5);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(routines.RunningCount(), 0u);
}

TEST_F(RoutinesTest, ZeroWaitEndsNextFrame) {
    routines.Start(owner).Wait(0).Then(Note("zero"));
    EXPECT_TRUE(log.empty());
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"zero@1"}));
}

TEST_F(RoutinesTest, StopByHandleAndRestart) {
    // Calling "do" twice 0.1 s apart with a 1 s wait ends 1 s after the second call.
    Routine stopper;
    auto Do = [&] {
        // On the first call the handle is still empty, and Stop does nothing.
        stopper.Stop();
        stopper = routines.Start(owner).Wait(1).Then(Note("off"));
    };
    Do();
    Frames(1, 0.1f);
    Do();
    // Ten frames have run by then, but the second wait began after the first of them, so it has
    // had only 0.9 s.
    Frames(9, 0.1f); // 1.0 s after the first call
    EXPECT_TRUE(log.empty());
    Frames(1, 0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"off@11"}));
    EXPECT_FALSE(stopper.IsRunning());
    stopper.Stop(); // stale: harmless
}

TEST_F(RoutinesTest, RoutineStopsWithItsOwner) {
    scene::Behaviour& other = runtime.CreateObject("other").AddComponent<scene::Behaviour>();
    Routine mine = routines.Start(owner).Wait(0.5f).Then(Note("owner's"));
    routines.Start(other).Wait(0.5f).Then(Note("other's"));
    runtime.Destroy(owner.Object());
    EXPECT_FALSE(mine.IsRunning()) << "a destroyed owner's routine is over at once";
    Frames(4);
    EXPECT_EQ(log, (std::vector<std::string>{"other's@2"}));
}

TEST_F(RoutinesTest, StopAllOfOneOwner) {
    scene::Behaviour& other = runtime.CreateObject("other").AddComponent<scene::Behaviour>();
    routines.Start(owner).Wait(0.25f).Then(Note("a"));
    routines.Start(owner).WaitFrame().Then(Note("b"));
    routines.Start(other).WaitFrame().Then(Note("c"));
    EXPECT_EQ(routines.StopAll(owner), 2);
    Frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"c@1"}));
}

TEST_F(RoutinesTest, StepMayStopItselfAndStartOthers) {
    int runs = 0;
    // Declared before Start because the step captures it by reference. The first step runs inside
    // Start, when self is still empty, so the routine stops itself only on the second run.
    Routine self;
    self = routines.Start(owner, [&]() -> Wait {
        if (++runs == 2) {
            routines.Start(owner).Then(Note("started inside"));
            self.Stop();
        }
        // After Stop this wait no longer counts and the routine is not resumed.
        return Wait::Frame();
    });
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"started inside@1"}));
    EXPECT_FALSE(self.IsRunning());
    Frames(3);
    EXPECT_EQ(runs, 2) << "a stopped routine never runs again";
    EXPECT_EQ(routines.StopAll(owner), 0);
}

} // namespace
} // namespace wh::routines
