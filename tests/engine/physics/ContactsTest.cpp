#include "PhysicsFixture.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace wh::physics::test {
namespace {

using Lines = std::vector<std::string>;

// A kinematic player (sphere of radius 0.5) walks one unit per step along x through a static trigger box
// of size 1 at x = 5: it touches at x = 4, 5 and 6.
class TriggerWalk : public PhysicsFixture {
protected:
    TriggerWalk() : player(Make("Player", {0, 0, 0})), coin(Make("Coin", {5, 0, 0})) {
        Body(player, true);
        playerCollider = &Sphere(player, 0.5f);
        coinCollider = &Box(coin, {1, 1, 1}, true);
        Record(player);
        Record(coin);
    }
    void WalkTo(float x) {
        player.GetTransform().SetPosition({x, 0, 0});
        StepFrame();
    }

    scene::SceneObject& player;
    scene::SceneObject& coin;
    SphereCollider* playerCollider;
    BoxCollider* coinCollider;
};

TEST_F(TriggerWalk, BeginContinueAndEndFallInTheirSteps) {
    const std::vector<std::pair<float, Lines>> table = {
        {0, {}},
        {3, {}},
        {4, {"Player begin Coin", "Coin begin Player"}},
        {5, {"Player continue Coin", "Coin continue Player"}},
        {6, {"Player continue Coin", "Coin continue Player"}},
        {7, {"Player end Coin", "Coin end Player"}},
        {8, {}},
    };
    for (const auto& [x, expected] : table) {
        WalkTo(x);
        EXPECT_EQ(Take(), expected) << "player at x = " << x;
    }
}

TEST_F(TriggerWalk, SwitchedOffColliderEndsTheContactNextStepAndNeverContinues) {
    WalkTo(4);
    Take();
    coinCollider->SetEnabled(false);
    WalkTo(5);
    EXPECT_EQ(Take(), (Lines{"Player end Coin", "Coin end Player"}));
    WalkTo(5);
    EXPECT_EQ(Take(), Lines{});
    coinCollider->SetEnabled(true); // switched back on while still overlapping: a new contact
    WalkTo(5);
    EXPECT_EQ(Take(), (Lines{"Player begin Coin", "Coin begin Player"}));
}

TEST_F(TriggerWalk, DeactivatedObjectHearsNothingButTheOtherSideGetsTheEnd) {
    WalkTo(4);
    Take();
    coin.SetActive(false);
    WalkTo(5);
    EXPECT_EQ(Take(), Lines{"Player end Coin"});
}

TEST_F(TriggerWalk, DestroyedObjectEndsTheContactWithANullOther) {
    WalkTo(4);
    Take();
    scene::Destroy(coin);
    runtime.RunDestruction(); // as at the end of a frame: the object is gone before the next step
    WalkTo(5);
    EXPECT_EQ(Take(), Lines{"Player end null"});
    WalkTo(5);
    EXPECT_EQ(Take(), Lines{});
}

TEST_F(TriggerWalk, ColliderOnAChildOfTheBodyReportsToItsObjectAndTheBodysObject) {
    player.GetComponent<SphereCollider>()->SetEnabled(false);
    scene::SceneObject& hand = Make("Hand", {0, 0, 0}, &player);
    Sphere(hand, 0.5f);
    Record(hand);
    WalkTo(4);
    EXPECT_EQ(Take(), (Lines{"Coin begin Hand", "Hand begin Coin", "Player begin Coin"}));
}

TEST_F(PhysicsFixture, ABodyAddedOrSwitchedOffAboveAColliderChangesWhatItReports) {
    scene::SceneObject& coin = Make("Coin", {0, 0, 0});
    Box(coin, {1, 1, 1}, true);
    Record(coin);
    scene::SceneObject& player = Make("Player", {0, 0, 0});
    scene::SceneObject& feet = Make("Feet", {0, 0, 0}, &player);
    Sphere(feet, 0.5f);
    StepFrame();
    EXPECT_EQ(Take(), Lines{}); // two static colliders
    Rigidbody& body = Body(player, true);
    StepFrame();
    EXPECT_EQ(Take(), Lines{"Coin begin Feet"});
    body.SetEnabled(false);
    StepFrame();
    EXPECT_EQ(Take(), Lines{"Coin end Feet"});
}

TEST_F(PhysicsFixture, TwoContactsBeginningInOneStepArriveInRegistrationOrder) {
    scene::SceneObject& player = Make("Player", {0, 0, 0});
    Body(player, true);
    Sphere(player, 0.5f, true);
    Record(player);
    for (const char* name : {"B", "A", "C"}) { // registration order, not name order, decides
        scene::SceneObject& o = Make(name, {0, 0, 0});
        Box(o, {1, 1, 1}, true);
    }
    StepFrame();
    EXPECT_EQ(Take(), (Lines{"Player begin B", "Player begin A", "Player begin C"}));
}

// Hundreds of contacts in one step, found in an order of space (loose at first, then from the static grid)
// that is not registration order, still arrive in the order of their pairs: the lower serial first.
TEST_F(PhysicsFixture, ManyContactsInOneStepArriveInRegistrationOrder) {
    constexpr int Statics = 600;
    std::vector<std::string> movers;
    for (int m = 0; m < 3; ++m) { // thin slabs one above the other, each across every static
        movers.push_back("M" + std::to_string(m));
        scene::SceneObject& o = Make(movers.back(), {0, static_cast<float>(m - 1) * 3, 0});
        Body(o, true);
        Box(o, {Statics + 10, 1, 1}, true);
        Record(o);
    }
    std::vector<std::string> statics;
    for (int i = 0; i < Statics; ++i) { // registered in an order that is not the order along x
        statics.push_back("S" + std::to_string(i));
        const int slot = (i * 7) % Statics;
        Box(Make(statics.back(), {static_cast<float>(slot - Statics / 2), 0, 0}), {0.5f, 10, 0.5f});
    }
    auto expected = [&](const char* what) {
        Lines out;
        for (const std::string& m : movers)
            for (const std::string& s : statics) out.push_back(m + " " + what + " " + s);
        return out;
    };
    StepFrame();
    EXPECT_EQ(Take(), expected("begin"));
    for (int i = 0; i < 10; ++i) StepFrame(); // the statics settle into the grid
    Take();
    StepFrame();
    EXPECT_EQ(Take(), expected("continue"));
}

// Switches its own trigger off at the first contact, as a barrier does.
class OneShotTrigger : public ContactRecorder {
public:
    void OnTriggerBegin(const scene::TriggerContact& c) override {
        ContactRecorder::OnTriggerBegin(c);
        Object().GetComponent<BoxCollider>()->SetEnabled(false);
    }
};

TEST_F(PhysicsFixture, ContactDroppedByAnEarlierCallbackIsNotDeliveredAndNeverEnds) {
    scene::SceneObject& barrier = Make("Barrier", {0, 0, 0});
    Box(barrier, {2, 2, 2}, true);
    barrier.AddComponent<OneShotTrigger>().Out = &events;
    for (const char* name : {"Player", "Girl"}) {
        scene::SceneObject& o = Make(name, {0, 0, 0});
        Body(o, true);
        Sphere(o, 0.5f);
        Record(o);
    }
    StepFrame();
    EXPECT_EQ(Take(), (Lines{"Barrier begin Player", "Player begin Barrier"}));
    StepFrame();
    EXPECT_EQ(Take(), (Lines{"Barrier end Player", "Player end Barrier"}));
    StepFrame();
    EXPECT_EQ(Take(), Lines{});
}

// Destroys the other object, itself and a later behaviour of its own object from inside a callback.
class Destroyer : public scene::Behaviour {
public:
    scene::Behaviour* Victim = nullptr;
    void OnTriggerBegin(const scene::TriggerContact& c) override {
        if (c.Other) scene::Destroy(*c.Other.Get());
        scene::Destroy(Object());
        if (Victim) scene::Destroy(*Victim);
    }
};

TEST_F(PhysicsFixture, BehavioursDestroyedInACallbackGetNoFurtherCalls) {
    scene::SceneObject& a = Make("A", {0, 0, 0});
    Body(a, true);
    Sphere(a, 0.5f, true);
    auto& destroyer = a.AddComponent<Destroyer>();
    destroyer.Victim = &Record(a);
    scene::SceneObject& b = Make("B", {0, 0, 0});
    Sphere(b, 0.5f);
    Record(b);
    scene::SceneObject& c = Make("C", {0, 0, 0});
    Sphere(c, 0.5f);
    Record(c);
    StepFrame();
    EXPECT_EQ(Take(), Lines{});
    StepFrame();
    StepFrame();
    EXPECT_EQ(Take(), Lines{});
    EXPECT_EQ(world.ColliderCount(), 1u); // C stays
}

// Frees the other object at once from inside a callback, as a tear-down path might.
class Eater : public scene::Behaviour {
public:
    void OnTriggerBegin(const scene::TriggerContact& c) override {
        if (c.Other) Object().GetRuntime().DestroyImmediate(*c.Other.Get());
    }
};

// Delivery keeps pointers to the pairs' colliders and objects while nothing is destroyed; one freed by a
// callback must be neither called nor named by any later event (the sanitizer build would see a freed object
// being read), while the one still alive hears its begins and, next step, its ends with a null other.
TEST_F(PhysicsFixture, ObjectsFreedByAnEarlierCallbackAreNeitherCalledNorNamed) {
    scene::SceneObject& player = Make("Player", {0, 0, 0});
    Body(player, true);
    Sphere(player, 0.5f, true);
    Record(player);
    player.AddComponent<Eater>();
    for (const char* name : {"A", "B", "C"}) {
        scene::SceneObject& o = Make(name, {0, 0, 0});
        Box(o, {1, 1, 1}, true);
        Record(o);
    }
    StepFrame();
    EXPECT_EQ(Take(), (Lines{"Player begin A", "Player begin B", "Player begin C"}));
    EXPECT_EQ(world.ColliderCount(), 1u);
    StepFrame();
    EXPECT_EQ(Take(), (Lines{"Player end null", "Player end null", "Player end null"}));
}

// Writes "<tag> <event>" and, once, does something to its object's list from inside the callback.
class ListListener : public scene::Behaviour {
public:
    std::string Tag;
    Lines* Out = nullptr;
    std::function<void(ListListener&)> Once;
    void OnTriggerBegin(const scene::TriggerContact&) override { Hear("begin"); }
    void OnTriggerContinue(const scene::TriggerContact&) override { Hear("continue"); }

private:
    void Hear(const char* what) {
        Out->push_back(Tag + " " + what);
        if (Once) std::exchange(Once, nullptr)(*this);
    }
};

ListListener& SecondListener(scene::SceneObject& o) {
    std::vector<ListListener*> all;
    o.GetComponents(all);
    return *all.at(1);
}

// Delivery keeps each object's listeners between events; whatever a callback does to the list, every
// behaviour that is active and enabled when its turn comes hears the event, in list order.
TEST_F(PhysicsFixture, ListenersHearInListOrderHoweverTheListChanges) {
    using Change = std::function<void(ListListener&)>;
    struct Case {
        const char* Name;
        int Listeners;
        Change First; // done by the first listener, once
        Lines Begin, Continue;
    };
    auto add = [](ListListener& self) {
        auto& late = self.Object().AddComponent<ListListener>();
        late.Tag = "late";
        late.Out = self.Out;
    };
    const Case cases[] = {
        {"more listeners than are kept",
         6,
         nullptr,
         {"0 begin", "1 begin", "2 begin", "3 begin", "4 begin", "5 begin"},
         {"0 continue", "1 continue", "2 continue", "3 continue", "4 continue", "5 continue"}},
        {"one added by a callback hears the same event",
         2,
         add,
         {"0 begin", "1 begin", "late begin"},
         {"0 continue", "1 continue", "late continue"}},
        {"one switched off by a callback hears nothing",
         3,
         [](ListListener& self) { SecondListener(self.Object()).SetEnabled(false); },
         {"0 begin", "2 begin"},
         {"0 continue", "2 continue"}},
        {"one destroyed by a callback hears nothing",
         3,
         [](ListListener& self) { scene::Destroy(SecondListener(self.Object())); },
         {"0 begin", "2 begin"},
         {"0 continue", "2 continue"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Lines heard;
        scene::SceneObject& player = Make("Player", {0, 0, 0});
        Body(player, true);
        for (int i = 0; i < c.Listeners; ++i) {
            auto& l = player.AddComponent<ListListener>();
            l.Tag = std::to_string(i);
            l.Out = &heard;
            if (i == 0) l.Once = c.First;
            if (i == 1) Sphere(player, 0.5f); // a collider amid the listeners
        }
        scene::SceneObject& coin = Make("Coin", {0, 0, 0});
        Box(coin, {1, 1, 1}, true);
        StepFrame();
        EXPECT_EQ(heard, c.Begin);
        heard.clear();
        StepFrame();
        EXPECT_EQ(heard, c.Continue);
        runtime.DestroyImmediate(player);
        runtime.DestroyImmediate(coin);
        StepFrame();
    }
}

TEST_F(PhysicsFixture, WhoReports) {
    struct Row {
        const char* Case;
        int BodyA; // 0 none, 1 kinematic, 2 dynamic
        bool TriggerA;
        int BodyB;
        bool TriggerB;
        Lines Expected;
    };
    const std::vector<Row> table = {
        {"static trigger, static solid", 0, true, 0, false, {}},
        {"static trigger, kinematic solid", 0, true, 1, false, {"A begin B", "B begin A"}},
        {"kinematic trigger, kinematic trigger", 1, true, 1, true, {"A begin B", "B begin A"}},
        {"static trigger, static trigger", 0, true, 0, true, {}},
        {"kinematic solid, static solid", 1, false, 0, false, {}},
        {"kinematic solid, kinematic solid", 1, false, 1, false, {}},
        {"dynamic solid, static solid", 2, false, 0, false, {"A collision B", "B collision A"}},
    };
    for (const Row& row : table) {
        scene::SceneObject& a = Make("A", {0, 0, 0});
        scene::SceneObject& b = Make("B", {0, 0.5f, 0});
        if (row.BodyA) Body(a, row.BodyA == 1).UseGravity = false;
        if (row.BodyB) Body(b, row.BodyB == 1).UseGravity = false;
        Sphere(a, 0.5f, row.TriggerA);
        Sphere(b, 0.5f, row.TriggerB);
        Record(a);
        Record(b);
        StepFrame();
        EXPECT_EQ(Take(), row.Expected) << row.Case;
        runtime.DestroyImmediate(a);
        runtime.DestroyImmediate(b);
        StepFrame();
        Take();
    }
}

// A trigger begins when the shapes touch or overlap, and not a hair before: solid pairs count as touching
// within ContactOffset, triggers do not. Every shape here is half a unit wide along x, so the gap between
// the surfaces is the distance between the centres less one.
TEST_F(PhysicsFixture, TriggersBeginExactlyWhenTheShapesTouch) {
    enum Shape { SphereShape, BoxShape, CapsuleShape };
    const char* names[] = {"sphere", "box", "capsule"};
    auto add = [&](scene::SceneObject& o, Shape shape, bool trigger) {
        if (shape == SphereShape) {
            Sphere(o, 0.5f, trigger);
        } else if (shape == BoxShape) {
            Box(o, {1, 1, 1}, trigger);
        } else {
            auto& c = o.AddComponent<CapsuleCollider>();
            c.SetRadius(0.5f);
            c.SetHeight(2);
            c.SetIsTrigger(trigger);
        }
    };
    const std::vector<std::pair<Shape, Shape>> pairs = {
        {SphereShape, SphereShape}, {SphereShape, BoxShape},     {BoxShape, BoxShape},
        {CapsuleShape, BoxShape},   {CapsuleShape, SphereShape}, {CapsuleShape, CapsuleShape},
    };
    // The solid shape comes up to the trigger, into it, and back out to just short of touching.
    const std::vector<std::pair<float, Lines>> walk = {
        {0.005f, {}},
        {0, {"A begin B", "B begin A"}},
        {-0.1f, {"A continue B", "B continue A"}},
        {0.005f, {"A end B", "B end A"}},
    };
    // Dynamic bodies' bounds reach ContactOffset further for their solid contacts; a kinematic's do not.
    for (bool kinematic : {true, false})
        for (const auto& [shapeA, shapeB] : pairs) {
            scene::SceneObject& a = Make("A", {0, 0, 0});
            Body(a, kinematic).UseGravity = false;
            add(a, shapeA, true);
            Record(a);
            scene::SceneObject& b = Make("B", {1 + walk[0].first, 0, 0});
            add(b, shapeB, false);
            Record(b);
            for (const auto& [gap, expected] : walk) {
                b.GetTransform().SetPosition({1 + gap, 0, 0});
                StepFrame();
                EXPECT_EQ(Take(), expected) << (kinematic ? "kinematic " : "dynamic ") << names[shapeA]
                                            << " trigger, " << names[shapeB] << ", gap " << gap;
            }
            runtime.DestroyImmediate(a);
            runtime.DestroyImmediate(b);
            StepFrame();
            Take();
        }
}

TEST_F(PhysicsFixture, CollisionBeginsOnceWhileABodyRestsOnTheGround) {
    scene::SceneObject& ground = Make("Ground", {0, -0.5f, 0});
    Box(ground, {20, 1, 20});
    Record(ground);
    scene::SceneObject& ball = Make("Ball", {0, 1, 0});
    Body(ball, false);
    Sphere(ball, 0.5f);
    struct Normal : scene::Behaviour {
        Vector3 Seen{0, 0, 0};
        void OnCollisionBegin(const scene::CollisionContact& c) override { Seen = c.Normal; }
    };
    auto& normal = ball.AddComponent<Normal>();
    Lines all;
    for (int i = 0; i < 150; ++i) {
        StepFrame();
        for (auto& l : Take()) all.push_back(l);
    }
    EXPECT_EQ(all, Lines{"Ground collision Ball"});
    EXPECT_NEAR(normal.Seen.y, 1.0f, 1e-4f);
    EXPECT_NEAR(ball.GetTransform().Position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsFixture, LayersThatDoNotMeetNeverReport) {
    scene::SceneObject& player = Make("Player", {0, 0, 0});
    player.SetLayer(8);
    Body(player, true);
    Sphere(player, 0.5f);
    Record(player);
    scene::SceneObject& coin = Make("Coin", {0, 0, 0});
    coin.SetLayer(9);
    Box(coin, {1, 1, 1}, true);
    scene::SceneObject& gate = Make("Gate", {0, 0, 0});
    gate.SetLayer(10);
    Box(gate, {1, 1, 1}, true);
    world.SetLayersMeet(8, 9, false);
    StepFrame();
    EXPECT_EQ(Take(), Lines{"Player begin Gate"});
    EXPECT_FALSE(world.LayersMeet(9, 8));
    EXPECT_TRUE(world.LayersMeet(8, 10));
}

// The same scene, built and run twice, gives the same events in the same order.
Lines RunScene() {
    Engine engine;
    scene::Runtime& runtime = scene::Runtime::Install(engine);
    Install(engine);
    Lines log;
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    std::vector<scene::SceneObject*> movers;
    for (int i = 0; i < 200; ++i) {
        scene::SceneObject& o = runtime.CreateObject(std::string("S").append(std::to_string(i)));
        o.GetTransform().SetPosition({next() * 40 - 20, 0, next() * 40 - 20});
        auto& c = o.AddComponent<BoxCollider>();
        c.SetIsTrigger(i % 3 == 0);
        c.SetSize({1 + next(), 1, 1 + next()});
        o.AddComponent<ContactRecorder>().Out = &log;
    }
    for (int i = 0; i < 20; ++i) {
        scene::SceneObject& o = runtime.CreateObject(std::string("M").append(std::to_string(i)));
        o.GetTransform().SetPosition({next() * 40 - 20, 0, next() * 40 - 20});
        o.AddComponent<Rigidbody>().IsKinematic = true;
        o.AddComponent<SphereCollider>().SetRadius(0.5f + next());
        o.AddComponent<ContactRecorder>().Out = &log;
        movers.push_back(&o);
    }
    for (int step = 0; step < 100; ++step) {
        for (size_t i = 0; i < movers.size(); ++i) {
            const float a = 0.05f * static_cast<float>(step) + static_cast<float>(i);
            movers[i]->GetTransform().SetPosition(movers[i]->GetTransform().Position() +
                                                  Vector3(std::cos(a), 0, std::sin(a)) * 0.3f);
        }
        log.push_back("step " + std::to_string(step));
        engine.Frame(0.02f);
    }
    return log;
}

TEST(PhysicsDeterminism, SameSceneGivesTheSameEventsInTheSameOrder) {
    const Lines first = RunScene();
    const Lines second = RunScene();
    size_t contacts = 0;
    for (const auto& line : first) contacts += line.rfind("step", 0) != 0;
    EXPECT_GT(contacts, 100u); // the scene really produces contacts
    EXPECT_EQ(first, second);
}

} // namespace
} // namespace wh::physics::test
