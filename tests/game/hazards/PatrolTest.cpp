/*
 * Builds dudes, nurses and crash effects in a physics scene and checks what a touch does to them
 * and to the player. PatrolTest moves a kinematic trigger sphere, the toucher, into them and reads
 * back recorded animator calls, particle plays and transforms. ContactHubTest puts the player's
 * contact hub on that same toucher and gives the touched objects entities, so that a touch ends as
 * components on the player entity. The people take up their settings in their first frame, and a
 * move of the toucher counts once physics has stepped.
 */
#include "engine/anim/Anim.h"
#include "engine/anim/ParticleEffect.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/ecs/Ecs.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "game/core/RunComponents.h"
#include "game/core/ViewElement.h"
#include "game/hazards/CrashingEffect.h"
#include "game/hazards/MovingDude.h"
#include "game/hazards/MovingNurse.h"
#include "game/hazards/PlayerColliderViewComponent.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <string>
#include <vector>

namespace wh::game::hazards {
namespace {

// Hazard people on a scene with physics, tweens and animators, and a toucher to walk into them.
class PatrolTest : public ::testing::Test {
protected:
    static constexpr float FrameDelta = 1.0f / 60.0f;

    PatrolTest() {
        physics::Install(engine);
        anim::AnimService::Install(engine);
        tween::TweenManager::Install(engine);
        // A fixed seed makes the names drawn by the dudes the same in each test run.
        Random::Seed(11);
        toucher = &runtime.CreateObject("Toucher");
        // The parking place, clear of the objects around the origin; tests bring the toucher back
        // here to end a contact.
        toucher->GetTransform().SetPosition({0, 0, -10});
        // Kinematic, so gravity and contacts leave it alone and it stays where TouchAt puts it.
        toucher->AddComponent<physics::Rigidbody>().IsKinematic = true;
        toucherShape = &toucher->AddComponent<physics::SphereCollider>();
        toucherShape->SetIsTrigger(true);
    }

    // Plain pointers into a scene object and its components; the runtime keeps the objects, and a
    // Person is just a handful of shortcuts to them.
    struct Person {
        scene::SceneObject* Object;
        anim::Animator* Animator;
        anim::ParticleEffect* Particles;
        physics::CapsuleCollider* Trigger;
    };
    Person MakePerson(const char* name, Vector3 at) {
        scene::SceneObject& o = runtime.CreateObject(name);
        o.GetTransform().SetPosition(at);
        auto& animator = o.AddComponent<anim::Animator>();
        // Recording has to be on before the first frame, as Count looks only at the recorded
        // calls.
        animator.SetRecording(true);
        auto& trigger = o.AddComponent<physics::CapsuleCollider>();
        trigger.SetIsTrigger(true);
        // The capsule's centre is 0.9 above the feet, which is why most touches below aim at a
        // height of 0.9.
        trigger.SetCenter({0, 0.9f, 0});
        auto& fx = runtime.CreateObject("Fx", &o).AddComponent<anim::ParticleEffect>();
        return {&o, &animator, &fx, &trigger};
    }
    // A null target gives a dude who stands still. The caller may go on changing the fields of the
    // returned dude until the next frame, which is when he picks his name and sets off.
    MovingDude& MakeDude(Vector3 at, const Vector3* target, float timeToMove = 1) {
        Person p = MakePerson("Dude", at);
        auto& view = p.Object->AddComponent<ObstacleViewComponent>();
        view.Animator = p.Animator;
        view.Particles = p.Particles;
        auto& dude = p.Object->AddComponent<MovingDude>();
        dude.Dude = &view;
        dude.RandomNames = {"Bob", "Rick", "Tony"};
        dude.TextComponent = &runtime.CreateObject("Label", p.Object).AddComponent<ui::TextLabel>();
        dude.TimeToMove = timeToMove;
        if (target) {
            dude.Moving = true;
            // The target has no parent; as a child of the dude it would move along with him.
            dude.TargetPoint = &runtime.CreateObject("Target");
            dude.TargetPoint.Get()->SetPosition(*target);
        }
        return dude;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(FrameDelta);
    }
    void TouchAt(Vector3 at) {
        toucher->GetTransform().SetPosition(at);
        Frames(2); // at least one physics step
    }
    // Counts calls by kind and name, whatever value was passed, so for a bool it counts both
    // switching on and switching off.
    static int Count(const anim::Animator& a, anim::AnimatorEvent::Kind kind, std::string_view name) {
        int n = 0;
        for (const auto& e : a.Recorded())
            if (e.Type == kind && e.Name() == name) ++n;
        return n;
    }
    static float X(const scene::SceneObject& o) { return o.GetTransform().Position().x; }

    Engine engine;
    scene::Runtime& runtime = scene::Runtime::Install(engine);
    scene::SceneObject* toucher = nullptr;
    physics::SphereCollider* toucherShape = nullptr;
};

using Kind = anim::AnimatorEvent::Kind;

TEST_F(PatrolTest, PatrolGoesBackAndForthUntilTouchedThenStopsForGood) {
    const Vector3 target{4, 0, 0};
    MovingDude& dude = MakeDude({0, 0, 0}, &target, 1);
    scene::SceneObject& o = dude.Object();
    auto* animator = o.GetComponent<anim::Animator>();
    Frames(1);
    EXPECT_TRUE(animator->GetBool("Walk"));
    // 0.5 s turn, 1 s walk: at the target; 0.5 s turn, 1 s walk: back; and so on.
    const std::vector<std::pair<int, float>> expected = {{30, 0},  {60, 2},  {90, 4},  {120, 4}, {150, 2},
                                                         {180, 0}, {240, 2}, {270, 4}, {330, 2}, {360, 0}};
    // Starts at 1 for the frame already run above, so that the differences land on the listed
    // frames.
    int frame = 1;
    for (const auto& [at, x] : expected) {
        Frames(at - frame);
        frame = at;
        EXPECT_NEAR(X(o), x, 0.1f) << "frame " << at;
    }
    // Frame 420 is two full rounds after frame 60, the half-way point of the way out.
    Frames(60); // on its way out again, at about x = 2
    EXPECT_NEAR(X(o), 2, 0.15f);
    // Touched from the -z side, at a right angle to the walk along x, so the turn towards the
    // toucher cannot be mistaken for the walking direction.
    TouchAt(o.GetTransform().Position() + Vector3(0, 0, -0.6f));
    const Vector3 stoppedAt = o.GetTransform().Position();
    EXPECT_FALSE(animator->GetBool("Walk"));
    EXPECT_EQ(Count(*animator, Kind::SetTrigger, "Attack"), 1);
    // The turn is spread over several frames, so the direction is read after it has had time to
    // end.
    Frames(20);
    // It faces whoever touched it, in the ground plane.
    const Vector3 forward = o.GetTransform().Forward();
    EXPECT_NEAR(forward.z, -1, 0.05f);
    EXPECT_NEAR(forward.y, 0, 1e-4f);
    // 300 frames are more than a full round of 180, time enough for a patrol that was still going
    // to leave the spot.
    Frames(300);
    EXPECT_NEAR(glm::length(o.GetTransform().Position() - stoppedAt), 0, 0.1f) << "the patrol is over";
}

TEST_F(PatrolTest, TouchingAWalkingObstacleAgainPlaysNothingNew) {
    MovingDude& dude = MakeDude({0, 0, 0}, nullptr);
    auto* animator = dude.Object().GetComponent<anim::Animator>();
    auto* fx = dude.Object().GetComponentInChildren<anim::ParticleEffect>();
    Frames(1);
    EXPECT_FALSE(animator->GetBool("Walk")) << "a still one never walks";
    TouchAt({0, 0.9f, 0});
    // Leaving first makes the next touch a new contact rather than the old one going on.
    TouchAt({0, 0, -10});
    TouchAt({0, 0.9f, 0});
    EXPECT_EQ(Count(*animator, Kind::SetTrigger, "Attack"), 1);
    EXPECT_EQ(fx->PlayCount(), 1);
    EXPECT_TRUE(dude.Object().GetComponent<physics::CapsuleCollider>()->Enabled()) << "it keeps its trigger";
}

TEST_F(PatrolTest, NamesComeFromTheSharedGeneratorSoASeedRepeatsThem) {
    const std::vector<std::string> names = {"Bob", "Rick", "Tony", "Max", "Vince"};
    for (uint64_t seed : {1u, 2u, 3u, 99u}) {
        SCOPED_TRACE(seed);
        Random::Seed(seed);
        // Predicts the pick by making the same draw from the same seed. This works as long as the
        // name is the first thing drawn after seeding.
        const int expected = Random::Range(0, static_cast<int>(names.size()));
        std::vector<std::string> shown;
        for (int run = 0; run < 2; ++run) {
            // Seeded again for each dude, because the draw above and the dude before him have
            // moved the generator on. Dudes from earlier rounds are still in the scene, but they
            // have had their first frame and draw no more.
            Random::Seed(seed);
            MovingDude& dude = MakeDude({0, 0, 20.0f * static_cast<float>(run)}, nullptr);
            dude.RandomNames = names;
            Frames(1);
            shown.push_back(dude.TextComponent->Text);
        }
        EXPECT_EQ(shown[0], names[static_cast<size_t>(expected)]);
        EXPECT_EQ(shown[1], shown[0]);
    }
}

TEST_F(PatrolTest, EmptyNameListIsReportedAndTheLabelKept) {
    LogCapture log;
    MovingDude& dude = MakeDude({0, 0, 0}, nullptr);
    dude.RandomNames.clear();
    // A text that is not in any name list, so a label that was written to would show.
    dude.TextComponent->Text = "?";
    Frames(1);
    EXPECT_EQ(dude.TextComponent->Text, "?");
    EXPECT_TRUE(log.Contains("RandomNames is empty"));
}

TEST_F(PatrolTest, StillNurseInjectsOnceTurnsToTheToucherAndSwitchesHerTriggerOff) {
    Person p = MakePerson("Nurse", {0, 0, 0});
    auto& view = p.Object->AddComponent<NurseViewComponent>();
    view.Animator = p.Animator;
    view.Particles = p.Particles;
    auto& nurse = p.Object->AddComponent<MovingNurse>();
    nurse.Nurse = &view;
    nurse.Trigger = p.Trigger;
    Frames(1);
    // No call at all, not even one with false: a nurse without a patrol leaves the bool alone
    // until she is touched.
    EXPECT_EQ(Count(*p.Animator, Kind::SetBool, "Walk"), 0) << "she never started walking";
    TouchAt({0.6f, 0.9f, 0});
    EXPECT_EQ(Count(*p.Animator, Kind::SetTrigger, "Inject"), 1);
    EXPECT_FALSE(p.Animator->GetBool("Walk"));
    EXPECT_EQ(p.Particles->PlayCount(), 1);
    EXPECT_FALSE(p.Trigger->Enabled());
    Frames(20);
    EXPECT_NEAR(p.Object->GetTransform().Forward().x, 1, 0.05f);
    // The toucher leaves and returns to the same spot, but her trigger is off by now, so no second
    // contact arises.
    TouchAt({0, 0, -10});
    TouchAt({0.6f, 0.9f, 0});
    EXPECT_EQ(Count(*p.Animator, Kind::SetTrigger, "Inject"), 1) << "she injects once";
}

TEST_F(PatrolTest, CrashEffectShowsOnceAtTheTouchersNearestPointFacingAway) {
    Person p = MakePerson("Obstacle", {0, 0, 0});
    // Authored switched off, so it first plays when it is switched on.
    runtime.BeginBuild();
    scene::SceneObject& fxObject = runtime.CreateObject("CrashFx");
    auto& fx = fxObject.AddComponent<anim::ParticleEffect>();
    fx.PlayOnAwake = true;
    // Still inside the build, so the effect has not played when the build ends, and the one play
    // counted below comes from the crash switching it on.
    fxObject.SetActive(false);
    runtime.EndBuild();
    auto& crash = p.Object->AddComponent<CrashingEffect>();
    crash.CrashFx = &fx;
    toucherShape->SetRadius(0.5f);
    TouchAt({0, 0.5f, -0.8f}); // its nearest point to the obstacle's origin: (0, 0.5, -0.8) + 0.5 toward it
    ASSERT_TRUE(fxObject.ActiveSelf());
    EXPECT_EQ(fx.PlayCount(), 1);
    const Vector3 toward = glm::normalize(Vector3(0, -0.5f, 0.8f));
    // From the sphere's centre half a unit along (0, -0.53, 0.85), which gives about (0, 0.235,
    // -0.376).
    const Vector3 point = Vector3(0, 0.5f, -0.8f) + toward * 0.5f;
    EXPECT_NEAR(glm::length(fxObject.GetTransform().Position() - point), 0, 1e-3f);
    EXPECT_NEAR(glm::dot(fxObject.GetTransform().Up(), toward), 1, 1e-3f) << "emits away from the toucher";
    TouchAt({0, 0, -10});
    // A touch from another side would put the effect elsewhere if it were placed a second time.
    TouchAt({1, 0.5f, 0});
    EXPECT_NEAR(glm::length(fxObject.GetTransform().Position() - point), 0, 1e-3f) << "once";
}

// The player's contact hub, fed by real trigger contacts: the toucher is the player's contact trigger.
class ContactHubTest : public PatrolTest {
protected:
    // The base constructor has already made the toucher, so the hub can be added to it here and
    // bound to the player entity; its contacts then show up as components on that entity.
    ContactHubTest() {
        hub = &toucher->AddComponent<PlayerColliderViewComponent>();
        player = world.NewEntity();
        hub->EntityInit(player, world, true);
    }
    // An object with a trigger that becomes an entity the way a level's objects do.
    ecs::Entity Spawn(scene::SceneObject& o, std::vector<scene::Ref<ViewComponent>> views) {
        auto& element = o.AddComponent<ViewElement>();
        element._components = std::move(views);
        const ecs::Entity e = world.NewEntity();
        element.Spawn(e, world);
        return e;
    }
    // Just the view and a trigger, without a MovingNurse: nothing animates or switches the trigger
    // off, so the tests see the hub's work alone.
    NurseViewComponent& MakeNurse(Vector3 at, int32_t add, float time) {
        Person p = MakePerson("Nurse", at);
        auto& view = p.Object->AddComponent<NurseViewComponent>();
        view.AddHealth = add;
        view.AnimationTime = time;
        Spawn(*p.Object, {&view});
        return view;
    }

    ecs::World world;
    PlayerColliderViewComponent* hub = nullptr;
    ecs::Entity player;
};

TEST_F(ContactHubTest, CrashObstacleAsksForTheKnockOutAndTheDelayedRagdoll) {
    MovingDude& dude = MakeDude({0, 0, 0}, nullptr);
    dude.Dude->Delay = 0.7f;
    Spawn(dude.Object(), {dude.Dude.Get()});
    TouchAt({0, 0.9f, 0});
    EXPECT_TRUE(player.Has<CrashDamageSignal>());
    ASSERT_TRUE(player.Has<DelayRagdollEnable>());
    EXPECT_FLOAT_EQ(player.Get<DelayRagdollEnable>().Delay, 0.7f);
    EXPECT_FALSE(player.Has<NurseInject>());
}

TEST_F(ContactHubTest, ObstacleThatIsAlsoANurseActsAsAnObstacleOnly) {
    // Both views go into the one entity below, so a single contact offers the hub both kinds and
    // it has to choose.
    MovingDude& dude = MakeDude({0, 0, 0}, nullptr);
    auto& nurse = dude.Object().AddComponent<NurseViewComponent>();
    nurse.AddHealth = 5;
    nurse.AnimationTime = 1;
    Spawn(dude.Object(), {dude.Dude.Get(), &nurse});
    TouchAt({0, 0.9f, 0});
    EXPECT_TRUE(player.Has<CrashDamageSignal>());
    EXPECT_FALSE(player.Has<NurseInject>());
}

TEST_F(ContactHubTest, NurseStartsAnInjectionAndALaterNurseReplacesIt) {
    MakeNurse({0, 0, 0}, 20, 1.5f);
    MakeNurse({0, 0, 5}, -7, 0.5f);
    TouchAt({0, 0.9f, 0});
    ASSERT_TRUE(player.Has<NurseInject>());
    EXPECT_EQ(player.Get<NurseInject>().AddHealth, 20);
    EXPECT_FLOAT_EQ(player.Get<NurseInject>().InjectTime, 1.5f);
    // Stands for an injection that has been counting down. The second nurse must leave exactly
    // 0.5: neither the 1 still running nor the sum of the two.
    player.Get<NurseInject>().InjectTime = 1; // running
    TouchAt({0, 0.9f, 5});
    EXPECT_EQ(player.Get<NurseInject>().AddHealth, -7);
    EXPECT_FLOAT_EQ(player.Get<NurseInject>().InjectTime, 0.5f);
    EXPECT_FALSE(player.Has<CrashDamageSignal>());
}

TEST_F(ContactHubTest, ContactsWithoutAnEntityOfTheirOwnAreIgnored) {
    // A trigger whose own object has no entity, below a parent that is a crash obstacle.
    MovingDude& dude = MakeDude({0, 0, 0}, nullptr);
    // With the parent's own trigger off, the child's is the only one the toucher can meet here,
    // while the parent still carries the crash obstacle's entity.
    dude.Object().GetComponent<physics::CapsuleCollider>()->SetEnabled(false);
    Spawn(dude.Object(), {dude.Dude.Get()});
    scene::SceneObject& child = runtime.CreateObject("Arm", &dude.Object());
    child.AddComponent<physics::SphereCollider>().SetIsTrigger(true);
    // The second kind of stranger: no entity on the object and no parent to find one on.
    scene::SceneObject& loose = runtime.CreateObject("Loose");
    loose.GetTransform().SetPosition({0, 0, 5});
    loose.AddComponent<physics::SphereCollider>().SetIsTrigger(true);
    TouchAt({0, 0, 0});
    TouchAt({0, 0, 5});
    EXPECT_FALSE(player.Has<CrashDamageSignal>()) << "an ancestor's entity does not count";
    EXPECT_FALSE(player.Has<DelayRagdollEnable>());
}

} // namespace
} // namespace wh::game::hazards
