/*
 * Steps an engine through frames of known length and compares positions, callback order and handle
 * states with times worked out by hand. Most tests create tweens on the fixture's manager, attach
 * Note callbacks that append to a shared log, and then call Frames. Tweens advance inside
 * engine.Frame, so an expectation depends on the sum of the frame times before it. Handles are
 * kept after their tween has ended, to check that they report it as inactive and no longer affect
 * anything.
 */
#include "engine/tween/Tween.h"

#include "engine/core/Engine.h"
#include "engine/scene/Runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wh::tween {
namespace {

using scene::SceneObject;

// The engine is declared first because the runtime and the tween manager are installed on it while
// the fixture is being built.
class TweenTest : public ::testing::Test {
protected:
    Engine engine;
    scene::Runtime& runtime = scene::Runtime::Install(engine);
    TweenManager& tweens = TweenManager::Install(engine);
    std::vector<std::string> log;

    // Frames of a quarter second add up exactly in binary floating point.
    void Frames(int n, float dt = 0.25f) {
        for (int i = 0; i < n; ++i) engine.Frame(dt);
    }
    // Copies the text but captures the fixture by pointer, so the callback must not run after the
    // fixture is gone.
    std::function<void()> Note(std::string what) {
        return [this, what] { log.push_back(what); };
    }
};

// The timeline is: first move from 0 to 1 s, interval to 1.5 s, second move to 2 s. Callbacks take
// no time, so the duration is 1 + 0.5 + 0.5 = 2.
TEST_F(TweenTest, SequenceRunsStepsIntervalsAndCallbacksInOrder) {
    SceneObject& o = runtime.CreateObject("o");
    Sequence s = tweens.CreateSequence();
    s.AppendCallback(Note("start"))
        .Append(tweens.Move(&o, {10, 0, 0}, 1).SetEase(Ease::Linear).OnComplete(Note("moved")))
        .AppendInterval(0.5f)
        .AppendCallback(Note("after interval"))
        .Append(tweens.Move(&o, {10, 4, 0}, 0.5f).SetEase(Ease::Linear))
        .AppendCallback(Note("end"));
    s.OnComplete(Note("complete"));
    EXPECT_FLOAT_EQ(s.Duration(), 2.0f);

    EXPECT_TRUE(log.empty()) << "nothing runs before the first tween update";
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"start"}));
    Frames(1);
    // t = 0.5: half of a linear move to 10.
    EXPECT_FLOAT_EQ(o.GetTransform().Position().x, 5.0f);
    Frames(2); // t = 1.0
    EXPECT_EQ(log, (std::vector<std::string>{"start", "moved"}));
    Frames(1); // t = 1.25: inside the interval
    EXPECT_EQ(log.size(), 2u);
    EXPECT_FLOAT_EQ(o.GetTransform().Position().y, 0.0f) << "the second move has not started yet";
    Frames(1); // t = 1.5
    EXPECT_EQ(log.back(), "after interval");
    Frames(1); // t = 1.75: the second move started from where the first ended
    EXPECT_FLOAT_EQ(o.GetTransform().Position().x, 10.0f);
    EXPECT_FLOAT_EQ(o.GetTransform().Position().y, 2.0f);
    Frames(1);
    // The callback at t = 2 comes before the sequence's own completion, although both fall in the
    // same frame.
    EXPECT_EQ(log, (std::vector<std::string>{"start", "moved", "after interval", "end", "complete"}));
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, OneLongFrameFiresEverythingInTimelineOrder) {
    SceneObject& o = runtime.CreateObject("o");
    Sequence s = tweens.CreateSequence();
    s.AppendCallback(Note("a"))
        .Append(tweens.Move(&o, {1, 0, 0}, 0.1f).OnComplete(Note("move")))
        .AppendInterval(0.05f)
        .AppendCallback(Note("b"))
        .OnComplete(Note("complete"));
    // Placed by absolute time, not by order of adding. It is added last but falls between the end
    // of the move at 0.1 and "b" at 0.15, and must fire there even though one frame covers the
    // whole timeline.
    s.InsertCallback(0.12f, Note("inserted"));
    Frames(1, 0.3f);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "move", "inserted", "b", "complete"}));
}

TEST_F(TweenTest, KillWithoutCompletingStopsWhereItIs) {
    SceneObject& o = runtime.CreateObject("o");
    Tween t = tweens.Move(&o, {8, 0, 0}, 1).SetEase(Ease::Linear).OnComplete(Note("complete"));
    Frames(2);
    // At t = 0.5 the linear move has reached 8 * 0.5 = 4. The later frames would carry it to 8 if
    // the kill had not taken effect.
    t.Kill();
    EXPECT_FALSE(t.IsActive());
    Frames(4);
    EXPECT_FLOAT_EQ(o.GetTransform().Position().x, 4.0f);
    EXPECT_TRUE(log.empty());
}

TEST_F(TweenTest, KillWithCompletionJumpsToTheEndAndRunsWhatIsLeft) {
    SceneObject& o = runtime.CreateObject("o");
    Sequence s = tweens.CreateSequence();
    s.Append(tweens.Move(&o, {8, 0, 0}, 1).OnComplete(Note("move")))
        .AppendInterval(3)
        .AppendCallback(Note("late"))
        .OnComplete(Note("complete"));
    Frames(1);
    // Called at t = 0.25, inside the move. The rest runs within this call, without waiting for the
    // 3 s interval, so the checks below need no further frame.
    s.Kill(true);
    EXPECT_FLOAT_EQ(o.GetTransform().Position().x, 8.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"move", "late", "complete"}));
    // Five seconds, longer than the whole 4 s sequence, so a second run would show up in the log.
    Frames(20);
    EXPECT_EQ(log.size(), 3u) << "a completed tween never runs again";
}

// A loop far shorter than a frame plays a bounded number of cycles per frame and keeps going.
TEST_F(TweenTest, LoopOfAVanishingLengthDoesNotHoldTheFrame) {
    SceneObject& o = runtime.CreateObject("o");
    int laps = 0;
    Sequence s = tweens.CreateSequence();
    s.Append(tweens.Move(&o, {1, 0, 0}, 1e-10f)).AppendCallback([&laps] { ++laps; }).SetLoops(-1);
    Frames(2);
    EXPECT_TRUE(s.IsActive());
    EXPECT_GT(laps, 0);
    // At most 256 cycles per frame, over two frames. Without a bound, one frame of 0.25 s would
    // have to play about 2.5 billion cycles of 1e-10 s.
    EXPECT_LE(laps, 2 * 256);
    const float x = o.GetTransform().Position().x; // somewhere inside a cycle
    EXPECT_GE(x, 0.0f);
    EXPECT_LE(x, 1.0f);
}

TEST_F(TweenTest, InfiniteLoopRestartsFromTheStartValues) {
    SceneObject& o = runtime.CreateObject("o");
    Tween t = tweens.Move(&o, {10, 0, 0}, 1).SetEase(Ease::Linear).SetLoops(-1).OnComplete(Note("complete"));
    // One full cycle plus a quarter of the next gives 10 * 0.25 = 2.5. Had the second cycle
    // started from where the first ended, x would stay at 10.
    Frames(5); // t = 1.25
    EXPECT_FLOAT_EQ(o.GetTransform().Position().x, 2.5f);
    Frames(40);
    EXPECT_TRUE(t.IsActive());
    // An endless loop never reaches completion by itself, so OnComplete stays silent however many
    // cycles pass.
    EXPECT_TRUE(log.empty());
}

TEST_F(TweenTest, PatrolSequenceLoopsForeverAndCallbacksRepeat) {
    SceneObject& o = runtime.CreateObject("o");
    Sequence s = tweens.CreateSequence();
    s.Append(tweens.Move(&o, {4, 0, 0}, 1).SetEase(Ease::Linear))
        .AppendCallback(Note("there"))
        .Append(tweens.Move(&o, {0, 0, 0}, 1).SetEase(Ease::Linear))
        .AppendCallback(Note("back"))
        .SetLoops(-1);
    s.OnComplete(Note("complete"));
    Frames(6); // t = 1.5: halfway back
    EXPECT_FLOAT_EQ(o.GetTransform().Position().x, 2.0f);
    Frames(4); // t = 2.5: halfway out on the second cycle
    // The same x as at t = 1.5 but in the other direction; the log is what shows that a cycle has
    // passed.
    EXPECT_FLOAT_EQ(o.GetTransform().Position().x, 2.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"there", "back"}));
    // Ends exactly on a cycle boundary: "back" belongs to the frame that reaches the boundary, not
    // to the one after it.
    Frames(6); // t = 4.0
    EXPECT_EQ(log, (std::vector<std::string>{"there", "back", "there", "back"}));
    Frames(1);    // t = 4.25: a quarter into the third cycle
    s.Kill(true); // an endless loop completes at the end of its current cycle
    EXPECT_FALSE(s.IsActive());
    EXPECT_FLOAT_EQ(o.GetTransform().Position().x, 0.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"there", "back", "there", "back", "there", "back", "complete"}));
}

TEST_F(TweenTest, DestroyedTargetEndsQuietly) {
    SceneObject& o = runtime.CreateObject("o");
    SceneObject& other = runtime.CreateObject("other");
    Tween single = tweens.Move(&o, {10, 0, 0}, 1).OnComplete(Note("single"));
    Sequence s = tweens.CreateSequence();
    // Neither callback may run: losing the target of one step ends the whole sequence without
    // completing it.
    s.Append(tweens.Scale(&o, 2, 1)).AppendCallback(Note("after")).OnComplete(Note("sequence"));
    Tween unrelated = tweens.Move(&other, {1, 0, 0}, 1).OnComplete(Note("other"));
    Frames(1);
    runtime.Destroy(o); // deferred, but the object is gone for tweens at once
    Frames(1);
    EXPECT_FALSE(single.IsActive());
    EXPECT_FALSE(s.IsActive());
    Frames(10);
    EXPECT_EQ(log, (std::vector<std::string>{"other"}));
    EXPECT_FALSE(unrelated.IsActive());
}

TEST_F(TweenTest, LinkedValueTweenEndsWithItsObject) {
    SceneObject& o = runtime.CreateObject("o");
    float value = 0;
    // A value tween has only a getter and a setter, so nothing ties it to an object until SetLink
    // does.
    Tween t = tweens.Float([&] { return value; }, [&](float v) { value = v; }, 1, 1).SetLink(&o);
    Frames(1);
    runtime.Destroy(o);
    // Taken after the destroy but before the next frame, so the comparison below proves that the
    // setter was not called once more.
    const float before = value;
    Frames(2);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(value, before);
}

TEST_F(TweenTest, EaseCurvesAtKeyPoints) {
    struct Row {
        Ease ease;
        float t;
        float expected;
    };
    // Worked values: OutQuad at 0.5 is 1 - 0.5 * 0.5 = 0.75, and InOutQuad at 0.75 is 1 - 2 * 0.25
    // * 0.25 = 0.875. The Back curves leave the range 0 to 1 on purpose, and InBack mirrors
    // OutBack: 1 - 1.0876975 = -0.0876975.
    const std::vector<Row> rows = {
        {Ease::Linear, 0.25f, 0.25f},      {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},      {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},  {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},    {Ease::InOutCubic, 0.5f, 0.5f},
        {Ease::InSine, 0.5f, 0.29289322f}, {Ease::OutSine, 0.5f, 0.70710677f},
        {Ease::InOutSine, 0.5f, 0.5f},     {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::InBack, 0.5f, -0.0876975f}, {Ease::OutBounce, 0.5f, 0.765625f},
    };
    for (const Row& r : rows)
        EXPECT_NEAR(Evaluate(r.ease, r.t), r.expected, 1e-5f) << int(r.ease) << " at " << r.t;
    // Covers the enum values from 0 up to OutBounce, so a curve numbered after it needs this bound
    // moved. The comparison is exact because a finished tween must land on its target, not close
    // to it.
    for (int e = 0; e <= int(Ease::OutBounce); ++e) {
        EXPECT_EQ(Evaluate(Ease(e), 0), 0.0f) << e;
        EXPECT_EQ(Evaluate(Ease(e), 1), 1.0f) << e;
        EXPECT_EQ(Evaluate(Ease(e), 1.5f), 1.0f) << "clamped " << e;
    }
}

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
    SceneObject& o = runtime.CreateObject("o");
    tweens.Move(&o, {10, 0, 0}, 1);
    Frames(2);
    // Half time on OutQuad gives 0.75 of the way; a linear default would give 5.
    EXPECT_FLOAT_EQ(o.GetTransform().Position().x, 7.5f);
}

TEST_F(TweenTest, UnscaledTweenIgnoresTheTimeScale) {
    SceneObject& a = runtime.CreateObject("a");
    SceneObject& b = runtime.CreateObject("b");
    // Scaled time now stands still, while unscaled time still advances by 0.5 s over the two
    // frames.
    engine.Time().TimeScale = 0;
    tweens.Move(&a, {1, 0, 0}, 1).SetEase(Ease::Linear);
    tweens.Move(&b, {1, 0, 0}, 1).SetEase(Ease::Linear).SetUnscaled();
    Frames(2);
    EXPECT_FLOAT_EQ(a.GetTransform().Position().x, 0.0f);
    EXPECT_FLOAT_EQ(b.GetTransform().Position().x, 0.5f);
}

TEST_F(TweenTest, ZeroLengthMoveCompletesOnTheNextUpdateWithItsCallbacksRightAfter) {
    SceneObject& o = runtime.CreateObject("o");
    o.GetTransform().SetPosition({3, 0, 0});
    Sequence s = tweens.CreateSequence();
    // Start and target are equal and the length is zero, yet nothing may run while the sequence is
    // being built. One update then plays the move and both callbacks.
    s.Append(tweens.Move(&o, {3, 0, 0}, 0)).AppendCallback(Note("stop walk")).AppendCallback(Note("panel"));
    EXPECT_TRUE(log.empty());
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"stop walk", "panel"}));
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, StaleHandleTouchesNothing) {
    SceneObject& o = runtime.CreateObject("o");
    Tween old = tweens.Move(&o, {1, 0, 0}, 0.25f);
    Frames(2);
    EXPECT_FALSE(old.IsActive());
    Tween fresh = tweens.Move(&o, {5, 0, 0}, 1).OnComplete(Note("fresh"));
    // With the index shared, the index alone cannot tell the two handles apart. The old handle
    // must still be recognised as ended, or the Kill(true) below would complete the new tween.
    EXPECT_EQ(fresh.Id().Index, old.Id().Index) << "the slot is reused";
    old.Kill(true);
    old.SetEase(Ease::Linear);
    EXPECT_TRUE(fresh.IsActive());
    Frames(4);
    EXPECT_EQ(log, (std::vector<std::string>{"fresh"}));
    Tween none;
    none.Kill(true); // a default handle is safe too
    EXPECT_FALSE(none.IsActive());
}

TEST_F(TweenTest, ScalePopRestartsAfterKillingTweensOfTheTarget) {
    SceneObject& button = runtime.CreateObject("button");
    // The kill comes first because a tween left from an earlier pop would go on writing the same
    // scale as the new one.
    auto pop = [&] {
        tweens.KillTweensOf(&button);
        button.GetTransform().SetLocalScale(Vector3(1.1f));
        tweens.Scale(&button, 1, 0.2f);
    };
    pop();
    Frames(1, 0.05f);
    pop();
    float largest = 0;
    // The 0.2 s tween needs four of these frames; the two extra ones absorb rounding, as 0.05 is
    // not exact in binary.
    for (int i = 0; i < 6; ++i) {
        Frames(1, 0.05f);
        largest = std::max(largest, button.GetTransform().LocalScale().x);
    }
    // The scale shrinks from 1.1 towards 1, so a larger value would mean that something else had
    // written it.
    EXPECT_LE(largest, 1.1f);
    EXPECT_FLOAT_EQ(button.GetTransform().LocalScale().x, 1.0f);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, CallbacksMayCreateAndKillTweens) {
    SceneObject& o = runtime.CreateObject("o");
    Sequence s = tweens.CreateSequence();
    Tween spawned;
    // Captures by reference, since both handles are used by callbacks that run long after this
    // statement.
    s.AppendCallback([&] {
         spawned = tweens.Move(&o, {4, 0, 0}, 1).SetEase(Ease::Linear);
     })
        .AppendInterval(0.5f)
        .AppendCallback([&] { s.Kill(); })
        .AppendCallback(Note("never"));
    Frames(1);
    EXPECT_TRUE(spawned.IsActive());
    EXPECT_FLOAT_EQ(o.GetTransform().Position().x, 0.0f) << "a tween made during the step starts next frame";
    // t = 0.5: the sequence kills itself in its second callback, and "never" is due at the same
    // moment but must not follow. The spawned tween has had one frame of motion: 4 * 0.25 = 1.
    Frames(1);
    EXPECT_FLOAT_EQ(o.GetTransform().Position().x, 1.0f);
    EXPECT_FALSE(s.IsActive());
    EXPECT_TRUE(log.empty());
}

// The callback runs from the sequence's own item while the new sequence's items fill more of the item
// pool than it held: the running item and those after it must stay where they were.
TEST_F(TweenTest, ACallbackMayBuildALongSequenceWhileItsOwnRuns) {
    Sequence outer = tweens.CreateSequence();
    Sequence built;
    int builtCalls = 0;
    outer
        .AppendCallback([&] {
            log.push_back("build");
            built = tweens.CreateSequence();
            // Far more items than the outer sequence has, so that the pool has to grow while one
            // of the outer items is still executing.
            for (int i = 0; i < 500; ++i) built.AppendCallback([&builtCalls] { ++builtCalls; });
            log.push_back("built");
        })
        .AppendCallback(Note("next"))
        .AppendInterval(1)
        .AppendCallback(Note("last"));
    Frames(1);
    // "next" was already due when the new items were added, so its presence shows that the outer
    // sequence found its own items again.
    EXPECT_EQ(log, (std::vector<std::string>{"build", "built", "next"}));
    // Brings the time to 1.25 s, past the "last" callback at 1 s. The built sequence has no
    // length, so its 500 callbacks all run in this stretch, once each.
    Frames(4);
    EXPECT_EQ(log.back(), "last");
    EXPECT_EQ(builtCalls, 500);
    EXPECT_FALSE(built.IsActive());
}

TEST_F(TweenTest, CompletingFromInsideItsOwnCallback) {
    Sequence s = tweens.CreateSequence();
    // Completes the sequence while the manager is still stepping it. The rest plays inside this
    // call, and the interrupted step must not play it again, so each note appears exactly once.
    s.AppendCallback([&] { s.Kill(true); })
        .AppendInterval(5)
        .AppendCallback(Note("end"))
        .OnComplete(Note("done"));
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"end", "done"}));
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, LookAtScaleAxisRotateAndJoin) {
    SceneObject& o = runtime.CreateObject("o");
    Sequence s = tweens.CreateSequence();
    // Axis 1 is y, as the final scale of (1, 3, 1) shows. Appending instead of joining would make
    // the duration 1 s.
    s.Append(tweens.LookAt(&o, {5, 0, 0}, 0.5f)).Join(tweens.ScaleAxis(&o, 1, 3, 0.5f));
    EXPECT_FLOAT_EQ(s.Duration(), 0.5f) << "joined tweens play alongside";
    Frames(2);
    const Vector3 forward = o.GetTransform().Forward();
    // The object stands at the origin, so looking at (5, 0, 0) turns its forward direction to +x.
    EXPECT_NEAR(forward.x, 1, 1e-5f);
    EXPECT_NEAR(forward.z, 0, 1e-5f);
    EXPECT_EQ(o.GetTransform().LocalScale(), Vector3(1, 3, 1));
}

// Being a behaviour as well as fadeable lets the test destroy it through the runtime while a fade
// is running.
struct Panel : scene::Behaviour, IFadeable {
    float A = 1;
    float Alpha() const override { return A; }
    void SetAlpha(float a) override { A = a; }
};

TEST_F(TweenTest, FadeDrivesAnythingWithAnAlpha) {
    SceneObject& o = runtime.CreateObject("o");
    Panel& p = o.AddComponent<Panel>();
    tweens.Fade(p, 0, 1).SetEase(Ease::Linear);
    Frames(1);
    EXPECT_FLOAT_EQ(p.A, 0.75f);
    // Destroys only the component, not its object; that alone must end the fade.
    runtime.Destroy(p);
    Frames(1);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, DelayPostponesTheStart) {
    SceneObject& o = runtime.CreateObject("o");
    o.GetTransform().SetPosition({1, 0, 0});
    tweens.Move(&o, {3, 0, 0}, 1).SetDelay(0.5f).SetEase(Ease::Linear);
    // The start value is read when the delay ends, not when the tween is created. Halfway from 2
    // to 3 is 2.5; with the position at creation it would be halfway from 1 to 3, which is 2.
    o.GetTransform().SetPosition({2, 0, 0}); // moved before the tween starts: it starts from here
    Frames(2);
    EXPECT_FLOAT_EQ(o.GetTransform().Position().x, 2.0f);
    Frames(2);
    EXPECT_FLOAT_EQ(o.GetTransform().Position().x, 2.5f);
}

TEST_F(TweenTest, TimeBeyondTheDelayCarriesIntoTheTween) {
    SceneObject& o = runtime.CreateObject("o");
    tweens.Move(&o, {4, 0, 0}, 1).SetDelay(0.375f).SetEase(Ease::Linear);
    Frames(2); // the second frame ends the delay an eighth of a second in: that eighth is motion
    // 0.5 s of frames minus 0.375 s of delay leaves 0.125 s of motion: 4 * 0.125 = 0.5. Dropping
    // the remainder would leave x at 0.
    EXPECT_FLOAT_EQ(o.GetTransform().Position().x, 0.5f);
}

TEST_F(TweenTest, HandlesOfAnotherManagerDoNothingHere) {
    TweenManager other;
    SceneObject& o = runtime.CreateObject("o");
    Tween mine = tweens.Move(&o, {4, 0, 0}, 1);
    // Each of these is the first tween of its manager, so the handles must be told apart by
    // manager and not just by their ids.
    Tween foreign = other.Move(&o, {8, 0, 0}, 1);
    Sequence s = tweens.CreateSequence();
    // The append is ignored: the sequence stays empty and the foreign tween remains active in its
    // own manager.
    s.Append(foreign);
    EXPECT_EQ(s.Duration(), 0) << "a tween of another manager cannot join";
    EXPECT_TRUE(mine.IsActive());
    EXPECT_TRUE(foreign.IsActive());
    // Must act on the other manager only; ending a tween here by mistake would show in the next
    // check.
    foreign.Kill();
    EXPECT_TRUE(mine.IsActive());
}

} // namespace
} // namespace wh::tween
