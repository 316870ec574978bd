/*
 * Drives animators and particle effects through engine frames and checks their state between
 * frames. A test adds the component to a fresh object, gives an animator its controller, writes
 * parameters or calls Play, then steps the engine; parameters are acted on when a frame runs,
 * while Play takes hold at once. Frames last 0.25 s unless told otherwise, a step that floats hold
 * exactly, so times can be worked out by hand. Most animator tests share the controller built by
 * MakeController, whose states last 1 s except the half-second Attack.
 */
#include "engine/anim/Anim.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wh::anim {
namespace {

using scene::SceneObject;

class AnimTest : public ::testing::Test {
protected:
    // Declaration order matters here: members are initialised from top to bottom, and the runtime
    // and the animation service are installed into an engine that must already exist.
    Engine engine;
    scene::Runtime& runtime = scene::Runtime::Install(engine);
    AnimService& service = AnimService::Install(engine);

    void Frames(int n, float dt = 0.25f) {
        for (int i = 0; i < n; ++i) engine.Frame(dt);
    }
    // Flattens each record to "kind name value", so a whole sequence can be compared in one
    // expectation. %g prints a set bool as 1 and a half as 0.5.
    static std::vector<std::string> Describe(const Animator& a) {
        std::vector<std::string> out;
        for (const AnimatorEvent& e : a.Recorded()) {
            // Indexed by the numeric value of the event type, so the words must stay in the order
            // of that enum.
            static const char* kinds[] = {"bool", "float", "trigger", "reset", "play"};
            out.push_back(std::string(kinds[int(e.Type)]) + " " + std::string(e.Name()) + " " +
                          Format("%g", double(e.Value)));
        }
        return out;
    }
};

// Idle <-> Walk on the "Walk" bool; any state -> Attack on the "Attack" trigger; Attack returns to Idle
// at its end; Walk -> Run while "Speed" > 0.5.
void MakeController(AnimatorController& c) {
    // The animator enters this state by itself on its first frame.
    c.DefaultState = "Idle";
    c.Parameters = {{"Walk", ParameterType::Bool, 0, false},
                    {"Attack", ParameterType::Trigger, 0, false},
                    {"Speed", ParameterType::Float, 0, false}};
    // The fields are name, motion, speed, loop and length in seconds. Attack is the one state that
    // does not loop, and its 0.5 s length sets when its exit time comes.
    c.States = {{"Idle", "idle", 1, true, 1},
                {"Walk", "walk", 1, true, 1},
                {"Attack", "attack", 1, false, 0.5f},
                {"Run", "run", 2, true, 1}};
    // After the conditions come the exit time flag, the exit time as a share of the state's
    // length, and the fade in seconds. Attack to Idle has no condition and leaves at 1, the end of
    // the state; for the others the flag is off and the 1 has no part.
    c.Transitions = {
        {"Idle", "Walk", {{"Walk", ConditionMode::If, 0}}, false, 1, 0.2f},
        {"Walk", "Idle", {{"Walk", ConditionMode::IfNot, 0}}, false, 1, 0.2f},
        {"Walk", "Run", {{"Speed", ConditionMode::Greater, 0.5f}}, false, 1, 0},
        {"Run", "Walk", {{"Speed", ConditionMode::Less, 0.5f}}, false, 1, 0},
        {"Any", "Attack", {{"Attack", ConditionMode::If, 0}}, false, 1, 0},
        {"Attack", "Idle", {}, true, 1, 0},
    };
}

TEST_F(AnimTest, ParameterWritesAndPlaysAreRecordedInOrder) {
    Animator& a = runtime.CreateObject("player").AddComponent<Animator>();
    a.SetRecording(true);
    // Walk is written by hash here and by name below. Both reach the same parameter, and the
    // record gives the name back in either case.
    const uint32_t walk = Animator::Hash("Walk");
    a.SetBool(walk, true);
    a.SetFloat("StageBlend", 0.5f);
    a.SetTrigger("Upgrade");
    a.Play("Show", 0, 0);
    a.SetBool("Walk", false);
    EXPECT_EQ(Describe(a), (std::vector<std::string>{"bool Walk 1", "float StageBlend 0.5",
                                                     "trigger Upgrade 1", "play Show 0", "bool Walk 0"}));
    EXPECT_FALSE(a.GetBool(walk));
    EXPECT_FLOAT_EQ(a.GetFloat("StageBlend"), 0.5f);
    // No controller means no transition to consume the trigger, so it stays set.
    EXPECT_TRUE(a.IsTriggerSet(Animator::Hash("Upgrade")));
    EXPECT_EQ(a.CurrentStateName(), "Show") << "without a controller a played state is taken as it is";
}

TEST_F(AnimTest, RecordIsBoundedAndOff) {
    Animator& quiet = runtime.CreateObject("a").AddComponent<Animator>();
    quiet.SetBool("Walk", true);
    EXPECT_TRUE(quiet.Recorded().empty());
    Animator& a = runtime.CreateObject("b").AddComponent<Animator>();
    // Room for three records: of the values 0 to 4 the oldest two are pushed out and counted as
    // dropped, and 2, 3 and 4 remain.
    a.SetRecording(true, 3);
    for (int i = 0; i < 5; ++i) a.SetFloat("Speed", float(i));
    EXPECT_EQ(Describe(a), (std::vector<std::string>{"float Speed 2", "float Speed 3", "float Speed 4"}));
    EXPECT_EQ(a.DroppedRecords(), 2u);
}

TEST_F(AnimTest, TransitionsFireOnParametersAndExitTime) {
    AnimatorController c;
    MakeController(c);
    Animator& a = runtime.CreateObject("hazard").AddComponent<Animator>();
    a.Controller = &c;
    Frames(1);
    EXPECT_EQ(a.CurrentStateName(), "Idle");
    EXPECT_EQ(a.CurrentMotion(), "idle");

    a.SetBool("Walk", true);
    // The fade lasts 0.2 s and starts in this frame, so the weight is still below 1. The next
    // frame adds 0.25 s, more than the whole fade, and the weight stops at exactly 1.
    Frames(1);
    EXPECT_EQ(a.CurrentStateName(), "Walk");
    EXPECT_EQ(a.PreviousStateName(), "Idle") << "the fade from idle is under way";
    EXPECT_LT(a.BlendWeight(), 1.0f);
    Frames(1);
    EXPECT_EQ(a.BlendWeight(), 1.0f);

    // 0.8 is above the 0.5 threshold and leads to Run, 0.2 is below it and leads back. Walk stays
    // true throughout, so Idle is no candidate.
    a.SetFloat("Speed", 0.8f);
    Frames(1);
    EXPECT_EQ(a.CurrentStateName(), "Run");
    a.SetFloat("Speed", 0.2f);
    Frames(1);
    EXPECT_EQ(a.CurrentStateName(), "Walk");

    a.SetTrigger("Attack");
    Frames(1);
    EXPECT_EQ(a.CurrentStateName(), "Attack");
    EXPECT_FALSE(a.IsTriggerSet(Animator::Hash("Attack"))) << "the transition consumes its trigger";
    Frames(1); // 0.25 s of a 0.5 s state
    EXPECT_EQ(a.CurrentStateName(), "Attack");
    EXPECT_FLOAT_EQ(a.NormalizedTime(), 0.5f);
    // The second quarter second brings Attack to 0.5 s of 0.5 s, normalized time 1, which is its
    // exit time. One transition is taken per frame, so Idle is seen here and Walk only after the
    // next frame.
    Frames(1);
    EXPECT_EQ(a.CurrentStateName(), "Idle") << "exit time reached";
    Frames(1);
    EXPECT_EQ(a.CurrentStateName(), "Walk") << "Walk is still true";
}

TEST_F(AnimTest, PlayJumpsToAStateAndUnknownStatesWarn) {
    AnimatorController c;
    MakeController(c);
    Animator& a = runtime.CreateObject("screen").AddComponent<Animator>();
    a.Controller = &c;
    // The third argument is a normalized time: 1 starts the state at its end. The jump shows
    // without a frame being run.
    a.Play("Attack", 0, 1);
    EXPECT_EQ(a.CurrentStateName(), "Attack");
    EXPECT_FLOAT_EQ(a.NormalizedTime(), 1.0f);
    LogCapture log;
    // An unknown state leaves the current one untouched and only logs its name.
    a.Play("Missing");
    EXPECT_EQ(a.CurrentStateName(), "Attack");
    EXPECT_TRUE(log.Contains("Missing"));
}

TEST_F(AnimTest, DisabledAnimatorDoesNotAdvanceAndUnscaledIgnoresTimeScale) {
    AnimatorController c;
    MakeController(c);
    Animator& scaled = runtime.CreateObject("a").AddComponent<Animator>();
    Animator& real = runtime.CreateObject("b").AddComponent<Animator>();
    Animator& off = runtime.CreateObject("c").AddComponent<Animator>();
    for (Animator* a : {&scaled, &real, &off}) {
        a->Controller = &c;
        // With the bool false, the Walk to Idle transition would fire on the first frame and spoil
        // the times measured below.
        a->SetBool("Walk", true); // stays in Walk
        a->Play("Walk");
    }
    real.UpdateMode = AnimatorUpdateMode::UnscaledTime;
    off.SetEnabled(false);
    engine.Time().TimeScale = 0.5f;
    Frames(2);
    // Two frames of 0.25 s at half time scale make 0.25 s of a 1 s state; the unscaled animator
    // gets the full 0.5 s and the disabled one nothing.
    EXPECT_FLOAT_EQ(scaled.NormalizedTime(), 0.25f);
    EXPECT_FLOAT_EQ(real.NormalizedTime(), 0.5f);
    EXPECT_FLOAT_EQ(off.NormalizedTime(), 0.0f);
    off.SetEnabled(true);
    Frames(1);
    // Time spent disabled is not made up: one scaled frame gives 0.25 * 0.5 = 0.125.
    EXPECT_FLOAT_EQ(off.NormalizedTime(), 0.125f);
}

TEST_F(AnimTest, BadTransitionsAreReportedAndSkipped) {
    AnimatorController c;
    MakeController(c);
    // The first extra transition leads to a state that does not exist; the second has nothing to
    // wait for and would leave Idle at once if it were taken. Walk stays false, so no sound
    // transition moves the animator either, and staying in Idle shows that the unconditional one
    // was skipped.
    c.Transitions.push_back({"Idle", "Nowhere", {{"Walk", ConditionMode::If, 0}}, false, 1, 0});
    c.Transitions.push_back({"Idle", "Run", {}, false, 1, 0});
    LogCapture log;
    Animator& a = runtime.CreateObject("a").AddComponent<Animator>();
    a.Controller = &c;
    Frames(2);
    EXPECT_EQ(a.CurrentStateName(), "Idle");
    EXPECT_TRUE(log.Contains("Nowhere"));
    EXPECT_TRUE(log.Contains("neither conditions nor an exit time"));
}

TEST_F(AnimTest, ParticleEffectPlaysWithChildrenAndStops) {
    SceneObject& root = runtime.CreateObject("fx");
    SceneObject& child = runtime.CreateObject("sparks", &root);
    ParticleEffect& main = root.AddComponent<ParticleEffect>();
    ParticleEffect& sparks = child.AddComponent<ParticleEffect>();
    // At 8 per second, two frames of 0.25 s would emit 4 particles, one more than the pool of 3
    // may hold.
    main.EmissionRate = 8;
    main.MaxParticles = 3;
    main.Play(false);
    EXPECT_TRUE(main.IsPlaying());
    EXPECT_FALSE(sparks.IsPlaying());
    main.Play(); // already playing: keeps going, plays the child
    EXPECT_EQ(main.PlayCount(), 1);
    EXPECT_TRUE(sparks.IsPlaying());
    Frames(2);
    EXPECT_EQ(main.Particles().size(), 3u) << "bounded by MaxParticles";
    main.Stop();
    EXPECT_FALSE(main.IsPlaying());
    EXPECT_FALSE(sparks.IsPlaying());
    Frames(5);
    EXPECT_TRUE(main.Particles().empty()) << "stopped particles die out";
}

TEST_F(AnimTest, OneShotEffectEndsAfterItsDurationAndParticles) {
    ParticleEffect& fx = runtime.CreateObject("fx").AddComponent<ParticleEffect>();
    fx.Duration = 0.5f;
    fx.Lifetime = 0.5f;
    fx.Burst = 4;
    fx.Play();
    // The burst appears within Play itself, before any frame.
    EXPECT_EQ(fx.Particles().size(), 4u);
    // Two frames use up the 0.5 s duration and end emission. A particle born at the last moment
    // lives another 0.5 s, so the effect still counts as playing until about 1 s; three more
    // frames reach 1.25 s.
    Frames(2);
    EXPECT_FALSE(fx.IsEmitting());
    Frames(3);
    EXPECT_FALSE(fx.IsPlaying());
    fx.Play();
    EXPECT_TRUE(fx.IsPlaying());
    // A start after the effect has ended counts as a new play, unlike a call while it is playing.
    EXPECT_EQ(fx.PlayCount(), 2);

    ParticleEffect& loop = runtime.CreateObject("loop").AddComponent<ParticleEffect>();
    loop.Loop = true;
    loop.Duration = 0.25f;
    loop.Play();
    // 2.5 s is ten times the duration, so emission has had to begin again many times over.
    Frames(10);
    EXPECT_TRUE(loop.IsEmitting());
}

TEST_F(AnimTest, AbsurdEmissionRateFillsThePoolAndGoesOn) {
    ParticleEffect& fx = runtime.CreateObject("fx").AddComponent<ParticleEffect>();
    fx.Loop = true;
    // At this rate one frame owes 2.5e11 particles, far beyond a 32-bit int. The count has to be
    // bounded before it is converted or looped over, and the frame must still return.
    fx.EmissionRate = 1e12f; // a typo in an effect file
    fx.MaxParticles = 50;
    fx.Play();
    Frames(3);
    EXPECT_EQ(fx.Particles().size(), 50u);
    EXPECT_TRUE(fx.IsEmitting());
}

} // namespace
} // namespace wh::anim
