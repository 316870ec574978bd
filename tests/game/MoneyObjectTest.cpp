// The money objects and the wealth level as the game runs them: the shipped templates and levels, contacts
// from the physics world, and the game's own group ("WHGame") with the end group after it.
#include "app/MonoContainer.h"
#include "app/TimeService.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ParticleEffect.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ecs/Ecs.h"
#include "engine/haptics/Haptics.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "engine/serial/AssetStore.h"
#include "engine/spline/Spline.h"
#include "flow/States.h"
#include "game/GameMain.h"
#include "game/WHProvider.h"
#include "game/core/LevelDataHolder.h"
#include "game/core/RunComponents.h"
#include "game/core/SharedComponents.h"
#include "game/core/ViewElement.h"
#include "game/core/WealthLevel.h"
#include "game/run/AdderVisualSwitcher.h"
#include "game/run/GatesVisualsSwitcher.h"
#include "game/run/MoneyViewComponent.h"
#include "game/run/SubtractorVisualsSwitcher.h"
#include "levels/LevelComponents.h"
#include "levels/ProgressionInfo.h"
#include "look/RegisterTypes.h"
#include "services/VibroSettings.h"
#include "services/WalletsFacade.h"
#include "tests/game/HolderProbe.h"

#include "tests/game/GameTestSupport.h"
#include "tests/game/TestWallets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace wh::game::run {
namespace {

using testsupport::HolderProbe;

// Base fixture for the tests of the money objects and, through two derived classes, of whole
// levels. It holds an engine with the shipped game installed and a separate ECS pipeline that the
// tests step by hand, so a test can look at the world after the physics contact but before the
// systems have used up the signal.
class MoneyObjectTest : public ::testing::Test {
protected:
    // Order matters here. The app container is built first, then the provider gets its config and
    // makes the game's group, then both groups go into the pipeline, and the injections come
    // before Init. A failed ASSERT in this method makes gtest skip the test body.
    void SetUp() override {
        prefs::Prefs::SetStore(prefsStore);
        levels::ProgressionInfo::CurrentLevel = 0;
        haptics::Haptics::ClearRecords();
        vibro.SetVibro(true);
        anim::Animator::SetRecordByDefault(true, 512);
        runtime.BeginBuild();
        runtime.CreateObject("AppContainer").AddComponent<app::AppContainer>();
        runtime.EndBuild();

        config.SetAssetIdentity("config/GameConfig", "GameConfig");
        provider.gameConfig = &config;
        // The provider takes the end group by reference while the fixture still owns it. The
        // pointer is moved into the pipeline a few lines below and is empty afterwards, so this
        // call can't come after that move.
        std::unique_ptr<ecs::Systems> game = provider.GetSystems(world, *endFrame, pipeline);
        // The raw pointer is kept because the unique_ptr made from it hands the probe to the
        // group. It stays usable as long as the pipeline holds that group, and it is how the test
        // reaches the game's LevelDataHolder.
        auto* probe = new HolderProbe;
        game->Add(std::unique_ptr<ecs::ISystem>(probe));
        pipeline.Add(std::move(game));
        pipeline.Add(std::move(endFrame));
        pipeline.Inject(time).Inject(game::testing::TestWallets()); // as EcsStartup does
        pipeline.Init();
        // The probe's Holder is read after Init, once the pipeline has been set up. The tests then
        // read and write the same money totals as the game's systems.
        holder = probe->Holder;
        ASSERT_NE(holder, nullptr);
    }
    // Animator recording and the prefs store were set through static calls, so they would carry
    // over into the next test if they weren't put back here. The pipeline is destroyed first,
    // while the world and the engine it works on are still there.
    void TearDown() override {
        pipeline.Destroy();
        anim::Animator::SetRecordByDefault(false);
        prefs::Prefs::ResetStore();
    }

    // The store's own error text becomes the failure message. Tests change the returned template
    // before copying it, which is how one shipped template serves several variants.
    serial::Template& Load(const std::string& address) {
        std::string error;
        serial::Template* t = assetStore.LoadTemplate(address, error);
        EXPECT_NE(t, nullptr) << error;
        return *t;
    }

    // A copy of the template, placed at `at`, with every view element spawned on a fresh entity, as the level
    // spawner does; returns the copy's root.
    scene::SceneObject& Spawn(serial::Template& t, const Vector3& at = {0, 0, 0}) {
        scene::SceneObject& copy = scene::Instantiate(*t.Root());
        // The copy is placed before its elements are spawned, so whatever an element reads of its
        // position while spawning is already final.
        copy.GetTransform().SetPosition(at);
        std::vector<ViewElement*> elements;
        copy.GetComponentsInChildren(elements);
        for (ViewElement* element : elements) {
            // Each view element gets an entity of its own, also when several sit in one hierarchy.
            // A whole level passed to this method therefore becomes many entities, one for each
            // element found.
            const ecs::Entity e = world.NewEntity();
            // The tag is what ClearLevel filters on, so an entity spawned without it would survive
            // the change of level.
            e.Get<levels::LevelEntityTag>();
            element->Spawn(e, world);
        }
        return copy;
    }

    // A kinematic body shaped like the player's, which touches whatever it is moved into.
    scene::SceneObject& Walker() {
        scene::SceneObject& walker = runtime.CreateObject("Walker");
        walker.AddComponent<physics::Rigidbody>().IsKinematic = true;
        auto& capsule = walker.AddComponent<physics::CapsuleCollider>();
        // The centre at 0.9 is half the height of 1.8, so the capsule stands on the ground when
        // the walker is placed at y 0.
        capsule.SetCenter({0, 0.9f, 0});
        capsule.SetRadius(0.35f);
        capsule.SetHeight(1.8f);
        return walker;
    }

    // One frame of the game: the engine's frame (physics steps, contacts, behaviours), then the pipeline.
    void Frame() {
        // Tests that need to see a signal call this engine frame and the pipeline run separately,
        // because the run consumes what the contact has left on the entity. The time service isn't
        // driven by the engine here, so its delta is set by hand to the same 0.02 seconds.
        engine.Frame(0.02f);
        time.DeltaTime = 0.02f;
        pipeline.Run();
    }

    // Recorded events carry a hash instead of a name, so the trigger's name is hashed for the
    // comparison. The count covers the record since it was last cleared.
    static int Fired(const anim::Animator& animator, std::string_view trigger) {
        int n = 0;
        for (const anim::AnimatorEvent& e : animator.Recorded())
            if (e.Type == anim::AnimatorEvent::Kind::SetTrigger && e.Hash == anim::Animator::Hash(trigger))
                ++n;
        return n;
    }
    // Returns how many times the parameter was written and puts the latest value in `last`. With
    // no write `last` keeps what the caller had in it, so the count has to be checked before the
    // value means anything new.
    static int FloatWrites(const anim::Animator& animator, std::string_view name, float& last) {
        int n = 0;
        for (const anim::AnimatorEvent& e : animator.Recorded())
            if (e.Type == anim::AnimatorEvent::Kind::SetFloat && e.Hash == anim::Animator::Hash(name)) {
                ++n;
                last = e.Value;
            }
        return n;
    }

    prefs::MemoryStore prefsStore;
    services::VibroSettings vibro;
    Engine engine;
    // Installing the game happens in this initialiser, so `engine` has to be declared above it.
    // The same goes for `world`, which the pipeline and the end group below take in their
    // constructors. Reordering the members would use them before they exist.
    scene::Runtime& runtime = game::testing::InstallShippedGame(engine).Service<scene::Runtime>();
    scene::SceneManager& manager = engine.Service<scene::SceneManager>();
    serial::AssetStore assetStore{WH_SOURCE_DIR "/assets", serial::Registry::Global()};
    GameConfig config;
    WHProvider provider;
    ecs::World world;
    ecs::Systems pipeline{world};
    app::TimeService time;
    std::unique_ptr<ecs::Systems> endFrame = std::make_unique<ecs::Systems>(world, "EndFrame");
    // Not owned. It is null until SetUp has run Init and read it from the probe.
    LevelDataHolder* holder = nullptr;
};

// Gives the null entity for an object without an EntityRef, so a test can fail on an assertion
// instead of dereferencing null.
ecs::Entity EntityOf(const scene::SceneObject& object) {
    const EntityRef* ref = object.GetComponent<EntityRef>();
    return ref ? ref->Entity : ecs::Entity::Null();
}

// One row of the table below: what to set on the template and what the copy must then show and do.
// Health is signed, positive for a gain and negative for a loss, and the same number is expected
// in the component, in the signal and in the change of the total.
struct TemplateCase {
    const char* Name;
    const char* Template;
    std::function<void(scene::SceneObject&)> Choose; // sets the variant on the template before it is copied
    int32_t Health;
    const char* Shown;    // the model shown, among the switcher's models (null: no switcher)
    Vector3 ColliderSize; // of a box trigger (zero: not a box)
    bool Animated;        // the shown model's animator hears "Taken"; otherwise the listed objects hide
    bool Stuns;
};

// Returns a function that writes the type and the amount on the template's root, so the copy has
// both from its first frame. S has to be named by the caller, while T is deduced: an enum for the
// adders and subtractors, a plain int for the gates.
template <class S, class T> std::function<void(scene::SceneObject&)> Variant(T type, int32_t health) {
    return [type, health](scene::SceneObject& root) {
        root.GetComponent<S>()->Type = type;
        root.GetComponent<MoneyViewComponent>()->Health = health;
    };
}

// Each case goes through the same stages: spawn, one frame for the looks, a touch seen before the
// pipeline runs, the run that books the money, and a second touch that must change nothing.
TEST_F(MoneyObjectTest, EachShippedMoneyObjectReportsItsAmountOnceAndLooksTaken) {
    // The coin has no function to choose a variant, so its 10 must come from the template as
    // shipped. The other rows set their amount themselves and mainly check that the model, the box
    // and the reaction fit the type.
    const std::vector<TemplateCase> cases = {
        {"coin", "templates/Coin", nullptr, 10, nullptr, {0, 0, 0}, false, false},
        {"small med pack",
         "templates/MedPack",
         Variant<AdderVisualSwitcher>(AdderType::MedPack1, 20),
         20,
         "MedPack1",
         {0.9f, 1.2f, 0.9f},
         false,
         false},
        {"med pack with a handle",
         "templates/MedPack",
         Variant<AdderVisualSwitcher>(AdderType::MedPack2, 40),
         40,
         "MedPack2",
         {1.2f, 1.4f, 1.0f},
         false,
         false},
        {"big med case",
         "templates/MedPack",
         Variant<AdderVisualSwitcher>(AdderType::MedPack3, 80),
         80,
         "MedPack3",
         {1.5f, 1.6f, 1.1f},
         false,
         false},
        {"rake",
         "templates/Subtractor",
         Variant<SubtractorVisualsSwitcher>(SubtractorType::Rake, -20),
         -20,
         "Rake",
         {1.0f, 0.6f, 1.8f},
         true,
         true},
        {"trap",
         "templates/Subtractor",
         Variant<SubtractorVisualsSwitcher>(SubtractorType::Trap, -25),
         -25,
         "Trap",
         {1.3f, 0.6f, 1.3f},
         true,
         false},
        {"wall",
         "templates/Subtractor",
         Variant<SubtractorVisualsSwitcher>(SubtractorType::Wall, -30),
         -30,
         "Wall",
         {2.4f, 1.2f, 0.6f},
         true,
         false},
        {"gain gate",
         "templates/Gate",
         Variant<GatesVisualsSwitcher>(0, 40),
         40,
         "GainPane",
         {2.2f, 2.6f, 0.5f},
         false,
         false},
        {"loss gate",
         "templates/Gate",
         Variant<GatesVisualsSwitcher>(1, -30),
         -30,
         "LossPane",
         {2.2f, 2.6f, 0.5f},
         false,
         false},
    };
    scene::SceneObject& walker = Walker();
    float x = 0;
    for (const TemplateCase& c : cases) {
        SCOPED_TRACE(c.Name);
        x += 10; // each case on its own stretch, far from the others
        serial::Template& t = Load(c.Template);
        if (c.Choose) c.Choose(*t.Root());
        // The walker waits 4 units in front of the object, out of contact, so the frame that
        // starts the switcher doesn't take the object as well.
        walker.GetTransform().SetPosition({x, 0, -4});
        scene::SceneObject& object = Spawn(t, {x, 0, 0});
        const ecs::Entity entity = EntityOf(object);
        ASSERT_TRUE(entity.IsAlive());
        auto* money = object.GetComponent<MoneyViewComponent>();
        ASSERT_NE(money, nullptr);
        EXPECT_EQ(object.Layer(), 11) << "money objects sit on the pickup layer";
        // No frame has run yet, so the Health component must have been added by the view element's
        // own Spawn and not by a system.
        ASSERT_TRUE(entity.Has<Health>());
        EXPECT_EQ(entity.Get<Health>().Value, c.Health);
        Frame(); // created and started: the switcher has shown its model

        scene::SceneObject* shown = nullptr;
        if (c.Shown) {
            std::vector<scene::ObjectRef> models;
            // The three switchers are separate component types that each have an Objects list. The
            // object's own switcher supplies the models, and the checks below are then the same
            // for all of them.
            if (auto* s = object.GetComponent<AdderVisualSwitcher>()) models = s->Objects;
            if (auto* s = object.GetComponent<SubtractorVisualsSwitcher>()) models = s->Objects;
            if (auto* s = object.GetComponent<GatesVisualsSwitcher>()) models = s->Objects;
            ASSERT_FALSE(models.empty());
            for (const scene::ObjectRef& m : models) {
                // Checks both directions: the named model is on and each other one is off, so two
                // models showing at once would fail.
                EXPECT_EQ(m->ActiveSelf(), m->Name() == c.Shown) << m->Name();
                if (m->Name() == c.Shown) shown = m.Get();
            }
            ASSERT_NE(shown, nullptr);
        }
        if (c.ColliderSize != Vector3(0, 0, 0)) {
            auto* box = object.GetComponent<physics::BoxCollider>();
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->Size(), c.ColliderSize);
        }
        // Objects without an animated model must have no animator here. For the rest it must be
        // the one on the model just shown, since the template holds several models and a trigger
        // sent to a hidden one would not be seen.
        anim::Animator* animator = money->Animator.Get();
        EXPECT_EQ(animator != nullptr, c.Animated);
        if (c.Animated) {
            EXPECT_EQ(&animator->Object(), shown) << "the shown model's animator";
        }
        EXPECT_EQ(money->StunEffect, c.Stuns);

        // A fixed start makes the sums easy to follow: the big med case gives 50 + 80 = 130 and
        // the wall 50 - 30 = 20. None of the losses in the table reaches the floor of zero.
        holder->CurrentHealth = 50;
        walker.GetTransform().SetPosition({x, 0, 0});
        // Just the engine's frame, so the signal written by the contact is still on the entity for
        // the checks that follow.
        engine.Frame(0.02f);
        ASSERT_TRUE(entity.Has<HealthCollisionSignal>());
        EXPECT_EQ(entity.Get<HealthCollisionSignal>().Value, c.Health);
        // The stun signal is counted over the whole world, which also proves that an object that
        // doesn't stun has left none anywhere.
        EXPECT_EQ(world.CountOf<StunEffectSignal>(), c.Stuns ? 1u : 0u);
        // The colliders go off in the frame of the touch itself, before any system has run. This
        // is what keeps the object from being taken twice.
        for (const auto& collider : money->CollidersToDisable) EXPECT_FALSE(collider->Enabled());
        if (c.Animated) {
            EXPECT_EQ(Fired(*animator, "Taken"), 1);
            EXPECT_TRUE(shown->ActiveInHierarchy()) << "an animated object is not hidden";
        } else {
            ASSERT_FALSE(money->GameObjects.empty());
            for (const auto& o : money->GameObjects) EXPECT_FALSE(o->ActiveInHierarchy()) << o->Name();
        }
        ASSERT_NE(money->Fx.Get(), nullptr);
        // The effect has to play although the listed objects were hidden in the same frame, so it
        // must not sit below one of them.
        EXPECT_TRUE(money->Fx->IsPlaying());

        // This run adds the signal's value to the total and removes the signal. If it stayed, the
        // same amount would be added again on the next run.
        pipeline.Run();
        EXPECT_EQ(holder->CurrentHealth, std::max(50 + c.Health, 0));
        EXPECT_FALSE(entity.Has<HealthCollisionSignal>());
        EXPECT_EQ(world.CountOf<StunEffectSignal>(), 0u) << "the stun lives one run";

        // Leaving and coming back finds the trigger off: the object reports once.
        walker.GetTransform().SetPosition({x, 0, -4});
        // A full frame away from the object ends any contact, so that coming back would count as a
        // new touch if the trigger were still on.
        Frame();
        walker.GetTransform().SetPosition({x, 0, 0});
        engine.Frame(0.02f);
        EXPECT_FALSE(entity.Has<HealthCollisionSignal>());
        if (c.Animated) {
            EXPECT_EQ(Fired(*animator, "Taken"), 1);
        }
        pipeline.Run();
        // The total is the same as after the first touch, so the second pass added nothing.
        EXPECT_EQ(holder->CurrentHealth, std::max(50 + c.Health, 0));
    }
}

// The switcher reads its type again while running, so the test changes the type on live copies.
// The log capture lasts for the whole test and its count adds up: one warning from the subtractor,
// then a second one from the gate.
TEST_F(MoneyObjectTest, SwitchersFollowTheirTypeAndReportAVariantTheyLack) {
    LogCapture log;
    serial::Template& t = Load("templates/Subtractor");
    t.Root()->GetComponent<SubtractorVisualsSwitcher>()->Type = SubtractorType::Rake;
    scene::SceneObject& object = Spawn(t);
    Frame();
    auto* switcher = object.GetComponent<SubtractorVisualsSwitcher>();
    auto* money = object.GetComponent<MoneyViewComponent>();
    auto* box = object.GetComponent<physics::BoxCollider>();
    anim::Animator* rakeAnimator = money->Animator.Get();
    ASSERT_NE(rakeAnimator, nullptr);

    // A type changed later shows its model and box, but keeps the first model's animator and stun.
    switcher->Type = SubtractorType::Wall;
    Frame();
    // The type's value is the index into both Objects and ColliderScale: Rake is entry 0 and Wall
    // entry 2. The two lists have to keep the same order as the enum.
    EXPECT_FALSE(switcher->Objects[0]->ActiveSelf());
    EXPECT_TRUE(switcher->Objects[2]->ActiveSelf());
    EXPECT_EQ(box->Size(), switcher->ColliderScale[2]);
    EXPECT_EQ(money->Animator.Get(), rakeAnimator);
    EXPECT_TRUE(money->StunEffect);

    // A type without a model is logged once and leaves the shown model as it was.
    switcher->Type = static_cast<SubtractorType>(5);
    // The bad type stays set for three frames, and a single warning is expected from all of them.
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_TRUE(switcher->Objects[2]->ActiveSelf());
    EXPECT_EQ(box->Size(), switcher->ColliderScale[2]);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("SubtractorVisualsSwitcher on \"Subtractor")) << "names the switcher and object";

    serial::Template& gateTemplate = Load("templates/Gate");
    gateTemplate.Root()->GetComponent<GatesVisualsSwitcher>()->Type = 0;
    scene::SceneObject& gate = Spawn(gateTemplate, {10, 0, 0});
    Frame();
    auto* gates = gate.GetComponent<GatesVisualsSwitcher>();
    // The gates use a plain int in place of an enum. The value 1 picks the second pane, and the -1
    // further down tests the lower end of the range, where the subtractor was tested past the
    // upper end.
    gates->Type = 1;
    Frame();
    EXPECT_FALSE(gates->Objects[0]->ActiveSelf());
    EXPECT_TRUE(gates->Objects[1]->ActiveSelf());
    gates->Type = -1;
    Frame();
    EXPECT_TRUE(gates->Objects[1]->ActiveSelf());
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
}

// The player of a shipped level, its level spawned and its money total filled.
class ShippedLevelTest : public MoneyObjectTest {
protected:
    // Does by hand what spawning a level takes: it spawns the elements, makes a root entity for
    // the level object and raises the spawned signal for one pipeline run. `player` is set here,
    // so View and the helpers built on it work only after this call.
    scene::SceneObject& SpawnLevel(const std::string& address) {
        scene::SceneObject& level = Spawn(Load(address));
        const ecs::Entity root = world.NewEntity();
        root.Get<levels::LevelEntityTag>();
        // Ties the level object to the root entity, so that destroying the entity in ClearLevel
        // takes the object with it.
        root.Get<UnityView>() = {level.Handle(), scene::TransformRef(&level)};
        const ecs::Entity spawned = world.NewEntity();
        spawned.Get<levels::LevelSpawnedSignal>();
        // The behaviours get a frame first, so the components of the new level have started when
        // the systems see the spawned signal.
        engine.Frame(0.02f);
        pipeline.Run();
        spawned.Destroy(); // the spawner's own group removes it before its next run
        ecs::Filter<ecs::Inc<PlayerView>> players(world);
        EXPECT_EQ(players.Count(), 1);
        player = players.GetEntity(players.Count() - 1);
        return level;
    }
    // Destroys the level's entities, and with them its objects, as the level cleanup does; and the states
    // (a passed barrier leaves its state beside play), as entering the next level does.
    void ClearLevel() {
        // After this `player` refers to a destroyed entity until SpawnLevel sets it again.
        ecs::Filter<ecs::Inc<levels::LevelEntityTag>> level(world);
        for (int i : level) level.GetEntity(i).Destroy();
        ecs::Filter<ecs::Inc<flow::GameState>> states(world);
        for (int i : states) states.GetEntity(i).Destroy();
        // Just the engine runs here. The pipeline's next run is the one in SpawnLevel, when a new
        // level and its signal are in place.
        engine.Frame(0.02f);
    }
    PlayerView& View() { return player.Get<PlayerView>(); }
    // Gives the index of the model shown, or -2 when none or more than one is on. Comparing the
    // result with a stage therefore also proves that no second model is showing.
    int ShownVisual() {
        int shown = -1, count = 0;
        for (size_t i = 0; i < View().Visuals.size(); ++i)
            if (View().Visuals[i]->ActiveSelf()) {
                shown = static_cast<int>(i);
                ++count;
            }
        return count == 1 ? shown : -2;
    }
    // True when every stick is visible, and so also for an empty list. A false result means that
    // there is at least one stick and that it is hidden.
    bool SticksShown() {
        bool all = true;
        // ActiveInHierarchy also counts a stick as hidden when a parent of it is switched off.
        for (const auto& s : View().Sticks) all = all && s->ActiveInHierarchy();
        return all;
    }
    ecs::Entity player;
};

// One change of the player's money and what must follow: the total after the step, the stage it
// gives, and which of the two triggers fires on the way.
struct StageStep {
    int32_t Money;
    int32_t Stage;
    bool Upgrade;
    bool Degrade;
};

// A level of 100 with the default thresholds (0.3, 0.45, 0.6, 0.6): 30 is stage 1, 45 stage 2 and 60 stage 4.
TEST_F(ShippedLevelTest, TheWealthLevelPicksThePlayersAppearanceAndTellsItsAnimator) {
    SpawnLevel("levels/Level01");
    EXPECT_GT(holder->HealthOnLevel, 0);
    EXPECT_EQ(holder->CurrentHealth, 20);
    ASSERT_EQ(View().Visuals.size(), 5u);
    anim::Animator& animator = *View().Animator.Get();
    anim::ParticleEffect& changeFx = *View().ChangeVisualFx.Get();

    // The first run showed stage 0 (20 of the level's money) without an effect.
    EXPECT_EQ(View().CurrentAppearance, 0);
    EXPECT_EQ(ShownVisual(), 0);
    EXPECT_FALSE(SticksShown());
    EXPECT_EQ(Fired(animator, "Upgrade"), 0);
    // Starting at -1 makes the 0 expected below proof of a real write and not of a default.
    float blend = -1;
    EXPECT_EQ(FloatWrites(animator, "StageBlend", blend), 1);
    EXPECT_EQ(blend, 0.0f);
    EXPECT_FALSE(changeFx.IsPlaying());

    // With 100 on the level, the money held is the share in percent, so the thresholds can be read
    // straight off the steps.
    holder->HealthOnLevel = 100;
    // The steps stop just below and exactly on each threshold: 29 stays at stage 0 while 30
    // reaches stage 1. The last two thresholds are equal, so 60 goes from stage 2 straight to 4. A
    // total of 150 is more than the level holds and stays at 4. From there 44 drops three stages
    // at once, with a single trigger.
    const std::vector<StageStep> steps = {
        {29, 0, false, false},  {30, 1, true, false}, {44, 1, false, false}, {45, 2, true, false},
        {30, 1, false, true},   {45, 2, true, false}, {59, 2, false, false}, {60, 4, true, false},
        {150, 4, false, false}, {44, 1, false, true}, {0, 0, false, true},
    };
    for (const StageStep& s : steps) {
        SCOPED_TRACE(::testing::Message() << "money " << s.Money);
        const int32_t before = View().CurrentAppearance;
        // Both resets make the checks speak of this step alone. An effect left playing by an
        // earlier upgrade would otherwise look like a new one.
        animator.ClearRecord();
        changeFx.Stop(true, true);
        // The money changes the way pickups change it, ahead of the appearance in the same run.
        world.NewEntity().Get<HealthCollisionSignal>().Value = s.Money - holder->CurrentHealth;
        pipeline.Run();
        ASSERT_EQ(holder->CurrentHealth, s.Money);
        EXPECT_EQ(View().CurrentAppearance, s.Stage);
        EXPECT_EQ(ShownVisual(), s.Stage);
        EXPECT_EQ(SticksShown(), s.Stage == 1) << "crutches at stage 1 only";
        EXPECT_EQ(Fired(animator, "Upgrade"), s.Upgrade ? 1 : 0);
        // Triggers are compared by hash, so this string has to match letter for letter the one the
        // game fires.
        EXPECT_EQ(Fired(animator, "degarde"), s.Degrade ? 1 : 0);
        EXPECT_EQ(changeFx.IsPlaying(), s.Upgrade);
        const bool changed = s.Stage != before;
        // The blend is written on a change of stage and not on each run, so a step within the same
        // stage must leave no write in the record.
        EXPECT_EQ(FloatWrites(animator, "StageBlend", blend), changed ? 1 : 0);
        if (changed) {
            // Five stages spread evenly from 0 to 1: stage 1 gives 0.25, stage 2 gives 0.5 and
            // stage 4 gives 1.
            EXPECT_EQ(blend, static_cast<float>(s.Stage) * 0.25f);
        }
    }
}

// The appearance system runs every frame, so a share it can't use would fill the log if it were
// reported each time. The test checks that the warning comes once for a player and that a new
// level's player gets one of its own.
TEST_F(ShippedLevelTest, AShareWithoutAStageKeepsTheAppearanceAndIsLoggedOnceALevel) {
    LogCapture log;
    SpawnLevel("levels/Level01");
    holder->HealthOnLevel = 100;
    // 50 of 100 lies between the thresholds 0.45 and 0.6 and gives stage 2. Starting from a stage
    // other than 0 shows that the appearance is kept and not reset.
    holder->CurrentHealth = 50;
    pipeline.Run();
    ASSERT_EQ(View().CurrentAppearance, 2);

    // Nothing to collect on the level and nothing held: 0 of 0 is no share at all.
    holder->HealthOnLevel = 0;
    holder->CurrentHealth = 0;
    anim::Animator& animator = *View().Animator.Get();
    animator.ClearRecord();
    for (int i = 0; i < 5; ++i) pipeline.Run();
    EXPECT_EQ(View().CurrentAppearance, 2);
    EXPECT_EQ(ShownVisual(), 2);
    // Not just the triggers but the blend too must stay untouched during the five runs.
    EXPECT_TRUE(animator.Recorded().empty());
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("gives no wealth level"));

    // The next level's player is warned about again.
    ClearLevel();
    SpawnLevel("levels/Level02");
    holder->HealthOnLevel = 0;
    holder->CurrentHealth = 0;
    pipeline.Run();
    pipeline.Run();
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
    EXPECT_EQ(View().CurrentAppearance, 0) << "the appearance chosen when it spawned stays";
}

TEST_F(ShippedLevelTest, APlayerWithTooFewModelsKeepsTheOneShown) {
    LogCapture log;
    SpawnLevel("levels/Level01");
    // Leaves the models 0 to 2, so index 4 lies past the end of the list.
    View().Visuals.resize(3);
    holder->HealthOnLevel = 100;
    holder->CurrentHealth = 90; // stage 4, which has no model now
    pipeline.Run();
    pipeline.Run();
    // CurrentAppearance must stay at the model really shown. If it moved to 4 without a model, the
    // recorded stage and the visible one would differ.
    EXPECT_EQ(View().CurrentAppearance, 0);
    EXPECT_EQ(ShownVisual(), 0);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("none for wealth level 4"));
}

// A stretch of the road the walker holds one lane on; between two holds it steers straight across.
struct Hold {
    // FromZ and ToZ are world z positions, not distances along the road. Lane is the offset to the
    // right of the road's middle, negative to the left.
    float FromZ, ToZ, Lane;
};

// What one walk took and missed. Losses that were avoided are not counted, and Stage stays at -1
// until the walk has ended.
struct WalkResult {
    int TouchedGains = 0, MissedGains = 0, TouchedLosses = 0;
    int32_t Stage = -1;
};

class ShippedLevelWalkTest : public ShippedLevelTest {
protected:
    // Finds the lane for a z position. The holds must not be empty and must be in order of z.
    // Before the first and after the last hold the nearest lane applies. Between 15.2 at lane 0
    // and 19.1 at lane -1.6, z 17.15 is halfway and gives -0.8.
    static float LaneAt(const std::vector<Hold>& holds, float z) {
        if (z <= holds.front().ToZ) return holds.front().Lane;
        for (size_t i = 0; i + 1 < holds.size(); ++i) {
            const Hold& a = holds[i];
            const Hold& b = holds[i + 1];
            if (z <= a.ToZ) return a.Lane;
            if (z < b.FromZ) return a.Lane + (b.Lane - a.Lane) * (z - a.ToZ) / (b.FromZ - a.ToZ);
        }
        return holds.back().Lane;
    }

    // The steepest sideways drift a player can steer: the fastest sideways speed over the fastest walk.
    float SteepestDrift() const {
        // Both lists of multipliers need at least one value, because max_element on an empty list
        // gives an end iterator that must not be dereferenced.
        const float side = config.HorizontalMoveSpeed * *std::max_element(config.HorizontalSpeedMults.begin(),
                                                                          config.HorizontalSpeedMults.end());
        const float forward = config.ForwardMoveSpeed * *std::max_element(config.ForwardSpeedMults.begin(),
                                                                          config.ForwardSpeedMults.end());
        return side / forward;
    }

    // Spawns the level, moves the walker along its road frame by frame and then counts what was
    // touched. The level stays in the world afterwards, so the caller has to clear it before the
    // next walk.
    WalkResult Walk(const std::string& address, const std::vector<Hold>& holds) {
        scene::SceneObject& level = SpawnLevel(address);
        const auto* road = level.FindChild("Road")->GetComponent<spline::SplinePath>();
        // The walker doesn't belong to the level and so outlives ClearLevel. One is made on the
        // first walk and reused by the later ones.
        if (!walker) walker = &Walker();
        const float length = road->Length();
        // Steps of 0.12 in frames of 0.02 seconds make 6 units a second. They are also short
        // enough that the walker doesn't jump over a thin gate, which is 0.5 deep.
        for (float d = 0; d < length; d += 0.12f) {
            const spline::PathFrame f = road->EvaluateFrame(road->FractionAtDistance(d));
            walker->GetTransform().SetPosition(f.Position + f.Right * LaneAt(holds, f.Position.z));
            Frame();
        }
        WalkResult r;
        std::vector<MoneyViewComponent*> money;
        level.GetComponentsInChildren(money);
        for (const MoneyViewComponent* m : money) {
            // A taken object is recognised by its collider being off, which is the trace a touch
            // leaves. This needs at least one entry in CollidersToDisable on each money object of
            // the level.
            const bool touched = !m->CollidersToDisable.front()->Enabled();
            if (m->Health > 0) (touched ? r.TouchedGains : r.MissedGains) += 1;
            if (m->Health < 0 && touched) ++r.TouchedLosses;
        }
        r.Stage = View().CurrentAppearance;
        // Works out the stage again from the final totals, so a player whose appearance lags
        // behind the money fails here.
        EXPECT_EQ(r.Stage, GetWealthLevel(holder->CurrentHealth, holder->HealthOnLevel, config));
        return r;
    }

    scene::SceneObject* walker = nullptr;
};

struct WalkCase {
    const char* Level;
    std::vector<Hold> Steering;
};

// A player who steers between the lanes takes the gains and misses every loss, and climbs to the top stage;
// one who keeps to the middle of the road runs into losses and misses gains.
TEST_F(ShippedLevelWalkTest, SteeringCollectsTheGainsAndAvoidsTheLosses) {
    // SteepestDrift reads these two lists: the fastest sideways multiplier is 1.1 and the fastest
    // forward one 1.15, each applied to its base speed.
    config.ForwardSpeedMults = {0.6f, 0.75f, 0.9f, 1.0f, 1.15f};
    config.HorizontalSpeedMults = {0.7f, 0.8f, 0.9f, 1.0f, 1.1f};
    config.HospitalGownPercent = 0.8f;
    const std::vector<WalkCase> cases = {
        {"levels/Level01",
         {{0, 15.2f, 0},
          {19.1f, 23.2f, -1.6f},
          {30.2f, 39.2f, 1.6f},
          {46.3f, 59.6f, -1.6f},
          {65.5f, 76.2f, 0},
          {83, 84.2f, -1.6f},
          {92.1f, 140, 1.6f}}},
        {"levels/Level02",
         {{0, 15.2f, 1.6f},
          {21.1f, 25.2f, -1.6f},
          {32.4f, 33.6f, 1.6f},
          {40.3f, 48.2f, -1.6f},
          {54.7f, 57.2f, 1.6f},
          {63.5f, 64.5f, 0},
          {71.1f, 84.6f, -1.6f},
          {91.1f, 95.2f, 0},
          {102.5f, 104, 1.6f},
          {111.1f, 113.2f, 0},
          {121.1f, 140, 1.6f},
          {146, 170, 0}}}, // between the pedestals, which take money once the barrier has returned to play
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.Level);
        // Checks that the table itself asks for nothing a player couldn't do. The steepest change
        // is the first one of Level02, from 1.6 to -1.6 between z 15.2 and 21.1, which is 3.2 /
        // 5.9 or about 0.54 sideways for each unit forward.
        for (size_t i = 0; i + 1 < c.Steering.size(); ++i) {
            const Hold& a = c.Steering[i];
            const Hold& b = c.Steering[i + 1];
            EXPECT_LE(std::abs(b.Lane - a.Lane) / (b.FromZ - a.ToZ), SteepestDrift())
                << "a player can steer it";
        }
        const WalkResult steering = Walk(c.Level, c.Steering);
        EXPECT_EQ(steering.TouchedLosses, 0);
        EXPECT_GE(steering.TouchedGains, 20);
        EXPECT_EQ(steering.Stage, 4);
        // The second walk needs fresh objects, as those taken in the first have their colliders
        // off.
        ClearLevel();

        // A single hold on lane 0 makes LaneAt return 0 along the whole road.
        const WalkResult middle = Walk(c.Level, {{0, 200, 0}});
        EXPECT_GT(middle.TouchedLosses, 0);
        EXPECT_GT(middle.MissedGains, 0);
        EXPECT_LT(middle.Stage, steering.Stage);
        ClearLevel();
    }
}

} // namespace
} // namespace wh::game::run
