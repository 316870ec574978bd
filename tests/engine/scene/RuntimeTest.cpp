/*
 * Drives a scene runtime through engine frames and checks when behaviours are created, enabled,
 * started, run and destroyed, and how long handles to them stay valid. Recorder behaviours append
 * each callback to the shared g_calls, which several tests clear to look at one phase alone.
 * Destroy works in two steps: the target is switched off at once and freed at the end of the
 * frame, when handles turn null. The later tests use a second Runtime and a bare Engine to check
 * that objects and handles stay with their own runtime and that misuse asserts.
 */
#include "engine/scene/Runtime.h"
#include "engine/core/Engine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wh::scene {
namespace {

// Global so that entries outlive the behaviours that wrote them. SetUp clears it, since one test's
// entries would otherwise still be there in the next.
std::vector<std::string> g_calls;

// The tag leads each entry, so "a.start" tells both who was called and what for.
struct Recorder : Behaviour {
    std::string Tag;
    explicit Recorder(std::string tag = "r") : Tag(std::move(tag)) {}
    void OnCreated() override { g_calls.push_back(Tag + ".created"); }
    void OnEnabled() override { g_calls.push_back(Tag + ".enabled"); }
    void OnDisabled() override { g_calls.push_back(Tag + ".disabled"); }
    void OnStart() override { g_calls.push_back(Tag + ".start"); }
    void OnFrame() override { g_calls.push_back(Tag + ".frame"); }
    void OnLateFrame() override { g_calls.push_back(Tag + ".late"); }
    void OnDestroyed() override { g_calls.push_back(Tag + ".destroyed"); }
};

class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }
    Engine engine;
    Runtime& runtime = Runtime::Install(engine);
};

TEST_F(RuntimeTest, LifecycleCallbacksComeInEngineOrder) {
    SceneObject& o = runtime.CreateObject("a");
    o.AddComponent<Recorder>("a");
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.created", "a.enabled"}));
    g_calls.clear();
    // Start comes once, just before the behaviour's first frame callback, and not at creation.
    engine.Frame(0.016f);
    engine.Frame(0.016f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.start", "a.frame", "a.late", "a.frame", "a.late"}));
}

TEST_F(RuntimeTest, InactiveObjectWakesWhenActivated) {
    SceneObject& parent = runtime.CreateObject("p");
    parent.SetActive(false);
    SceneObject& child = runtime.CreateObject("c", &parent);
    // Adding it below an inactive parent calls nothing: OnCreated waits until the object is first
    // active in the hierarchy.
    child.AddComponent<Recorder>("c");
    EXPECT_TRUE(g_calls.empty());
    EXPECT_FALSE(child.ActiveInHierarchy());
    parent.SetActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c.created", "c.enabled"}));
    g_calls.clear();
    parent.SetActive(false);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c.disabled"}));
}

TEST_F(RuntimeTest, DisabledBehaviourGetsNoFrames) {
    SceneObject& o = runtime.CreateObject("a");
    auto& r = o.AddComponent<Recorder>("a");
    // OnCreated has already run by now, but OnStart has not; it is held back until the first frame
    // in which the behaviour is enabled.
    r.SetEnabled(false);
    g_calls.clear();
    engine.Frame(0.016f);
    EXPECT_TRUE(g_calls.empty());
    r.SetEnabled(true);
    engine.Frame(0.016f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.enabled", "a.start", "a.frame", "a.late"}));
}

TEST_F(RuntimeTest, DestructionIsDeferredButInactiveAtOnce) {
    SceneObject& o = runtime.CreateObject("a");
    // Only the child has a recorder, so its entries show that destroying the parent reaches down
    // the tree.
    runtime.CreateObject("child", &o).AddComponent<Recorder>("child");
    ObjectRef handle = o;
    g_calls.clear();
    runtime.Destroy(o);
    EXPECT_TRUE(o.IsDestroyed());
    EXPECT_FALSE(o.ActiveInHierarchy());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"child.disabled"}));
    EXPECT_TRUE(handle); // still there until the end of the frame
    engine.Frame(0.016f);
    EXPECT_FALSE(handle);
    EXPECT_EQ(handle.Get(), nullptr);
    EXPECT_EQ(g_calls.back(), "child.destroyed");
    EXPECT_EQ(runtime.ObjectCount(), 0u);
}

TEST_F(RuntimeTest, StaleHandlesStayNullWhenSlotsAreReused) {
    SceneObject& a = runtime.CreateObject("a");
    auto& r = a.AddComponent<Recorder>("a");
    ObjectRef objectRef = a;
    Ref<Recorder> behaviourRef = &r;
    TransformRef transformRef = &a.GetTransform();
    // Frees the slots at once, so that b and its recorder can take them over. The old handles must
    // not then find the new objects.
    runtime.DestroyImmediate(a);
    SceneObject& b = runtime.CreateObject("b");
    b.AddComponent<Recorder>("b");
    EXPECT_FALSE(objectRef);
    EXPECT_FALSE(behaviourRef);
    EXPECT_FALSE(transformRef);
    EXPECT_EQ(ObjectRef(b)->Name(), "b");
}

TEST_F(RuntimeTest, DestroyingABehaviourKeepsItsObject) {
    SceneObject& o = runtime.CreateObject("a");
    auto& r = o.AddComponent<Recorder>("a");
    Ref<Recorder> ref = &r;
    runtime.Destroy(r);
    EXPECT_EQ(o.GetComponent<Recorder>(), nullptr); // pending destruction hides it from look-ups
    engine.Frame(0.016f);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(o.Behaviours().empty());
    EXPECT_EQ(runtime.ObjectCount(), 1u);
}

TEST_F(RuntimeTest, BuildDefersCallbacksUntilTheTreeIsComplete) {
    // Without the build, the root's callbacks would run inside AddComponent, before the child
    // exists.
    runtime.BeginBuild();
    SceneObject& root = runtime.CreateObject("root");
    root.AddComponent<Recorder>("root");
    SceneObject& child = runtime.CreateObject("child", &root);
    child.AddComponent<Recorder>("child");
    EXPECT_TRUE(g_calls.empty());
    runtime.EndBuild();
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{"root.created", "root.enabled", "child.created", "child.enabled"}));
}

TEST_F(RuntimeTest, AbortedBuildLeavesNothingBehind) {
    runtime.CreateObject("existing");
    runtime.BeginBuild();
    SceneObject& root = runtime.CreateObject("root");
    root.AddComponent<Recorder>("root");
    runtime.CreateObject("child", &root);
    // The root never woke, so it is dropped without any callback, OnDestroyed included. The object
    // from before the build is kept.
    runtime.AbortBuild();
    EXPECT_EQ(runtime.ObjectCount(), 1u);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_FALSE(runtime.Building());
}

struct SpawnsInFrame : Behaviour {
    void OnFrame() override {
        // Adds a behaviour to an object while the frame is running. The new recorder wakes at
        // once, but is given start and frame callbacks only from the next frame.
        if (!Spawned) Object().AddComponent<Recorder>("late");
        Spawned = true;
    }
    bool Spawned = false;
};

TEST_F(RuntimeTest, BehaviourAddedDuringAFrameStartsNextFrame) {
    runtime.CreateObject("a").AddComponent<SpawnsInFrame>();
    engine.Frame(0.016f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"late.created", "late.enabled"}));
    g_calls.clear();
    engine.Frame(0.016f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"late.start", "late.frame", "late.late"}));
}

struct DestroysOther : Behaviour {
    ObjectRef Target;
    void OnFrame() override {
        // The handle is null once the victim has been freed, so in later frames there is nothing
        // to destroy.
        if (Target) Engine::CurrentService<Runtime>().Destroy(*Target.Get());
    }
};

TEST_F(RuntimeTest, ObjectDestroyedMidFrameStillCompletesTheFrameSafely) {
    SceneObject& victim = runtime.CreateObject("victim");
    victim.AddComponent<Recorder>("victim");
    auto& killer = runtime.CreateObject("killer").AddComponent<DestroysOther>();
    killer.Target = victim;
    engine.Frame(0.016f); // start for both; killer destroys victim during frame callbacks
    EXPECT_EQ(runtime.ObjectCount(), 1u);
    engine.Frame(0.016f);
}

struct DestroysOnDestroy : Behaviour {
    ObjectRef Other;
    void OnDestroyed() override {
        // Called while destruction is under way, so the runtime has to go on until objects
        // destroyed in the meantime are freed as well.
        if (Other) Engine::CurrentService<Runtime>().Destroy(*Other.Get());
    }
};

TEST_F(RuntimeTest, DestructionCascadesWithinOneFrame) {
    SceneObject& a = runtime.CreateObject("a");
    SceneObject& b = runtime.CreateObject("b");
    a.AddComponent<DestroysOnDestroy>().Other = b;
    runtime.Destroy(a);
    engine.Frame(0.016f);
    EXPECT_EQ(runtime.ObjectCount(), 0u);
}

TEST_F(RuntimeTest, KeptObjectsSurviveSceneUnload) {
    Scene& first = runtime.CreateScene("First", 0);
    SceneObject& kept = runtime.CreateObject("kept", nullptr, &first);
    runtime.CreateObject("gone", nullptr, &first);
    // Moves the object to the kept scene, so unloading the first one no longer reaches it.
    runtime.KeepAcrossLoads(kept);
    runtime.UnloadScene(first);
    EXPECT_EQ(runtime.ObjectCount(), 1u);
    EXPECT_EQ(kept.GetScene(), &runtime.KeptScene());
}

TEST_F(RuntimeTest, ComponentLookupsWalkTheTree) {
    SceneObject& root = runtime.CreateObject("root");
    SceneObject& mid = runtime.CreateObject("mid", &root);
    SceneObject& leaf = runtime.CreateObject("leaf", &mid);
    auto& r = mid.AddComponent<Recorder>("mid");
    EXPECT_EQ(leaf.GetComponentInParent<Recorder>(), &r);
    EXPECT_EQ(root.GetComponentInChildren<Recorder>(), &r);
    EXPECT_EQ(root.GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(root.FindChild("leaf"), &leaf);
    // Look-ups in children pass over inactive objects unless the argument true asks for them.
    mid.SetActive(false);
    EXPECT_EQ(root.GetComponentInChildren<Recorder>(), nullptr);
    EXPECT_EQ(root.GetComponentInChildren<Recorder>(true), &r);
}

struct Coin : Behaviour {};
struct Magnet : Behaviour {};

TEST_F(RuntimeTest, HandlesFindTheirTargetInTheirOwnRuntime) {
    // Made without an engine, so engine.Frame does not run it and its destruction has to be run by
    // hand below.
    Runtime other;
    SceneObject& here = runtime.CreateObject("here");
    SceneObject& there = other.CreateObject("there");
    EXPECT_EQ(ObjectRef(here).Get(), &here);
    EXPECT_EQ(ObjectRef(there).Get(), &there);
    EXPECT_NE(here.Id(), there.Id()) << "the same slot in two runtimes is two handles";
    Ref<Coin> coin = &there.AddComponent<Coin>();
    const ObjectRef thereRef = there;
    EXPECT_EQ(&coin->Object(), &there);
    Destroy(there); // in its own runtime, not the current one
    other.RunDestruction();
    EXPECT_FALSE(thereRef);
    EXPECT_FALSE(coin);
    EXPECT_TRUE(ObjectRef(here));
}

// Code that keeps pointers found through handles trusts them while detail::DestroyCount holds, so every way
// a handle can go null, or its target become destroyed, must move it; keeping a handle's answer must not.
TEST_F(RuntimeTest, EveryWayOfEndingATargetMovesTheDestroyCount) {
    using Step = void (*)(Runtime&, SceneObject&, Behaviour&);
    // Lambdas without captures turn into plain function pointers, which is why each step is given
    // the runtime and its target as arguments.
    const Step none = [](Runtime&, SceneObject&, Behaviour&) {};
    const Step destroyObject = [](Runtime& r, SceneObject& o, Behaviour&) { r.Destroy(o); };
    const Step destroyBehaviour = [](Runtime& r, SceneObject&, Behaviour& b) { r.Destroy(b); };
    const Step runDestruction = [](Runtime& r, SceneObject&, Behaviour&) { r.RunDestruction(); };
    struct Case {
        const char* Name;
        Step Before, End; // the count must move across End
    };
    const Case cases[] = {
        {"destroy an object", none, destroyObject},
        {"destroy a behaviour", none, destroyBehaviour},
        {"free a destroyed object", destroyObject, runDestruction},
        {"free a destroyed behaviour", destroyBehaviour, runDestruction},
        {"free a destroyed object at once", destroyObject,
         [](Runtime& r, SceneObject& o, Behaviour&) { r.DestroyImmediate(o); }},
        {"unload its scene", none,
         [](Runtime& r, SceneObject& o, Behaviour&) { r.UnloadScene(*o.GetScene()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SceneObject& o = runtime.CreateObject("o");
        Behaviour& b = o.AddComponent<Recorder>("b");
        c.Before(runtime, o, b);
        // Read after Before, so a change made by the preparation is not taken for one made by End.
        const uint64_t before = detail::DestroyCount;
        c.End(runtime, o, b);
        EXPECT_NE(detail::DestroyCount, before);
        // Frees what the step left pending, so that no case hands unfinished destruction to the
        // next.
        runtime.RunDestruction();
    }

    SceneObject& kept = runtime.CreateObject("kept");
    uint64_t before = detail::DestroyCount;
    // Switching off and on, adding a behaviour and running a frame end no target, so cached
    // pointers must stay valid through all of them.
    kept.SetActive(false);
    kept.AddComponent<Recorder>("late").SetEnabled(false);
    kept.SetActive(true);
    engine.Frame(0.016f);
    EXPECT_EQ(detail::DestroyCount, before) << "nothing ended";

    auto other = std::make_unique<Runtime>();
    const ObjectRef there = other->CreateObject("there");
    before = detail::DestroyCount;
    // The handle outlives its runtime here, so it has to find out that the runtime is gone without
    // using it.
    other.reset();
    EXPECT_FALSE(there);
    EXPECT_NE(detail::DestroyCount, before) << "a runtime that goes ends its handles";
}

TEST_F(RuntimeTest, ARefOfTheRightTypeMadeFromAnIdWorks) {
    SceneObject& o = runtime.CreateObject("o");
    Coin& coin = o.AddComponent<Coin>();
    EXPECT_EQ(Ref<Coin>::FromId(coin.Id()).Get(), &coin);
    EXPECT_EQ(Ref<Behaviour>::FromId(coin.Id()).Get(), &coin);
}

using RuntimeDeathTest = RuntimeTest;

#ifndef NDEBUG
TEST_F(RuntimeDeathTest, ARefAimedAtABehaviourOfAnotherTypeAsserts) {
    SceneObject& o = runtime.CreateObject("o");
    Magnet& magnet = o.AddComponent<Magnet>();
    // Making the handle checks nothing; the type is tested in Get, and only in builds with
    // assertions.
    const Ref<Coin> wrong = Ref<Coin>::FromId(magnet.Id());
    // EXPECT_DEATH runs the statement in a child process and matches its error output, so the test
    // itself goes on.
    EXPECT_DEATH(wrong.Get(), "another type");
}
#endif

TEST_F(RuntimeDeathTest, AParentFromAnotherRuntimeAsserts) {
    Runtime other;
    SceneObject& here = runtime.CreateObject("here");
    SceneObject& there = other.CreateObject("there");
    EXPECT_DEATH(here.SetParent(&there), "another scene runtime");
}

TEST_F(RuntimeDeathTest, CurrentWithoutAnEngineRuntimeAsserts) {
    // The fixture's engine has a runtime, but this newer engine is the current one.
    // FindCurrentService then gives null where CurrentService asserts.
    Engine bare; // the newest engine, with no runtime installed
    EXPECT_EQ(Engine::FindCurrentService<Runtime>(), nullptr);
    EXPECT_DEATH(Engine::CurrentService<Runtime>(), "engine service not installed: wh::scene::Runtime");
}

} // namespace
} // namespace wh::scene
