/*
 * Drives EcsStartup through a real Engine and scene Runtime: providers are put in its two lists,
 * ending the object build starts it, and engine frames run its main and fixed pipelines. The
 * systems under test are created inside provider calls, where a test holds no pointer to them, so
 * they report through g_log and static members. SetUp clears that shared state, because it
 * outlives the fixture object that googletest makes for each test. Later tests disable, destroy or
 * deactivate the startup, some from inside its own run, and check what is torn down and what is
 * built again.
 */
#include "app/EcsStartup.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace wh::app {
namespace {

struct Signal {};
// Component with a reset routine, whose counter still tells of removed components once their world
// is gone. Fresh slots raise it too, so tests compare differences and not totals.
struct Tracked {
    int Value = 0;
    static inline int Resets = 0;
    static void Reset(Tracked& t) {
        ++Resets;
        t.Value = 0;
    }
};

// One log for all systems of a run, so the order of its lines is the order in which the systems
// ran.
std::vector<std::string> g_log;

// Counts the Signal entities it sees each run.
struct Observer : ecs::IRunSystem {
    explicit Observer(std::string name) : Name_(std::move(name)) {}
    void Inject(ecs::Injector& in) override { in(_signals); }
    // The count is taken at the moment of the run, so it depends on where this observer stands
    // relative to an Emitter.
    void Run() override { g_log.push_back(Name_ + " sees " + std::to_string(_signals.Count())); }
    std::string Name_;
    ecs::Filter<ecs::Inc<Signal>> _signals;
};

// Adds one Signal entity in the runs it is told to.
struct Emitter : ecs::IRunSystem {
    void Inject(ecs::Injector& in) override { in(_world); }
    void Run() override {
        // Get adds the component when the entity lacks it, so this call alone creates a Signal
        // entity.
        if (EmitNext) _world->NewEntity().Get<Signal>();
        // Clearing the flag on each run limits one request to one entity, so a second frame shows
        // whether the first signal was removed.
        EmitNext = false;
    }
    ecs::World* _world = nullptr;
    static inline bool EmitNext = false;
};

// Samples the injected time at init and on every main run. It keeps copies of the values, since
// the service changes each frame and is replaced when the startup is enabled again.
struct TimeProbe : ecs::IInitSystem, ecs::IRunSystem {
    void Inject(ecs::Injector& in) override { in(_time)(_world); }
    void Init() override {
        AtInit = *_time;
        // Leaves one entity in each new world, which lets the restart test see that init ran
        // again.
        _world->NewEntity().Get<Tracked>().Value = 1;
        ++Inits;
    }
    void Run() override { Seen.push_back(*_time); }
    TimeService* _time = nullptr;
    ecs::World* _world = nullptr;
    static inline TimeService AtInit;
    static inline int Inits = 0;
    static inline std::vector<TimeService> Seen;
};

using GroupBuilder = std::function<void(ecs::Systems& group, ecs::Systems& endFrame, ecs::Systems& main)>;

// Provider whose group contents come from the test. The builder also gets the end-of-run group and
// the outer systems, so it can register one-frame types or inject objects for the whole pipeline.
struct AssetProvider : serial::StoredAsset, ISystemsProvider {
    AssetProvider(std::string name, GroupBuilder build) : Name(std::move(name)), Build(std::move(build)) {}
    std::unique_ptr<ecs::Systems> GetSystems(ecs::World& world, ecs::Systems& endFrame,
                                             ecs::Systems& main) override {
        ++Calls;
        auto group = std::make_unique<ecs::Systems>(world, Name);
        // Calling an empty std::function throws, so a provider made with {} skips this and returns
        // an empty group that is known only by its name.
        if (Build) Build(*group, endFrame, main);
        return group;
    }
    std::string Name;
    GroupBuilder Build;
    // Counts group requests. The provider outlives the worlds it builds for, so a restart raises
    // the count to 2.
    int Calls = 0;
};

// Provider on the behaviour side of an AnyRef. Its fixed group name is what the layout check looks
// for.
struct BehaviourProvider : scene::Behaviour, ISystemsProvider {
    std::unique_ptr<ecs::Systems> GetSystems(ecs::World& world, ecs::Systems&, ecs::Systems&) override {
        return std::make_unique<ecs::Systems>(world, "FromBehaviour");
    }
};

// Neither this type nor the next implements ISystemsProvider, so together they cover a
// non-provider on each side of an AnyRef.
struct UnrelatedAsset : serial::StoredAsset {};
struct UnrelatedBehaviour : scene::Behaviour {};

// An entry has an asset side and a behaviour side. Each helper fills one and leaves the other
// empty.
serial::AnyRef AssetEntry(serial::StoredAsset* a) {
    return serial::AnyRef{a, {}};
}
serial::AnyRef BehaviourEntry(scene::Behaviour* b) {
    return serial::AnyRef{nullptr, b};
}

class EcsStartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        TimeProbe::AtInit = {};
        TimeProbe::Inits = 0;
        TimeProbe::Seen.clear();
        Tracked::Resets = 0;
        Emitter::EmitNext = false;
    }

    // Builds the startup component with its lists set before it is enabled.
    EcsStartup& Make(std::vector<serial::AnyRef> main, std::vector<serial::AnyRef> fixed = {}) {
        // Components added during a build are not started until EndBuild, which leaves time to
        // fill the lists that the start reads.
        runtime.BeginBuild();
        // Kept in the fixture before the start, so that systems built by a provider can reach the
        // object through it.
        object = &runtime.CreateObject("ecs");
        EcsStartup& startup = object->AddComponent<EcsStartup>();
        startup._systemProviders = std::move(main);
        startup._fixedUpdateSystemProviders = std::move(fixed);
        // The start happens here: providers are called and init systems run, and an exception from
        // a provider comes out of this call.
        runtime.EndBuild();
        return startup;
    }

    // Must stay above runtime: members are initialised in declaration order, and the runtime is
    // installed into this engine.
    Engine engine;
    scene::Runtime& runtime = scene::Runtime::Install(engine);
    scene::SceneObject* object = nullptr;
};

TEST_F(EcsStartupTest, EmptyListsGiveOnlyTheTimeSystemsAndEmptyEndGroups) {
    EcsStartup& startup = Make({}, {});
    // The layout lists the time system first, then one name per provider group, then the end
    // group.
    EXPECT_EQ(startup.MainLayout(), (std::vector<std::string>{"UnityTimeSystem", "EndFrame"}));
    EXPECT_EQ(startup.FixedLayout(), (std::vector<std::string>{"FixedTimeSystem", "FixedUpdateEndFrame"}));
    // Nothing is removed at the end of a run: the end groups have no one-frame types.
    startup.GetWorld()->NewEntity().Get<Signal>();
    // The service's fixed delta stays 0 until a physics step, so these 0.05 s must cover at least
    // one step for the FixedDeltaTime check below.
    for (int i = 0; i < 5; ++i) engine.Frame(0.01f);
    EXPECT_EQ(startup.GetWorld()->EntityCount(), 1u);
    EXPECT_FLOAT_EQ(startup.Time()->Time, static_cast<float>(engine.Time().Time));
    EXPECT_FLOAT_EQ(startup.Time()->DeltaTime, engine.Time().DeltaTime);
    EXPECT_FLOAT_EQ(startup.Time()->FixedDeltaTime, engine.Time().FixedDeltaTime);
}

TEST_F(EcsStartupTest, EntriesThatAreNotProvidersAreSkippedSilently) {
    AssetProvider a("A", {}), c("C", {});
    UnrelatedAsset unrelated;
    runtime.BeginBuild();
    scene::SceneObject& holder = runtime.CreateObject("holder");
    auto& behaviourProvider = holder.AddComponent<BehaviourProvider>();
    auto& unrelatedBehaviour = holder.AddComponent<UnrelatedBehaviour>();
    runtime.EndBuild();

    // Capturing begins before Make, because entries are examined and skipped during the start.
    LogCapture log;
    // Of six entries three are providers. They keep their list order and the skipped ones leave no
    // gap: A, FromBehaviour, C.
    EcsStartup& startup = Make({AssetEntry(&a), AssetEntry(&unrelated), BehaviourEntry(&unrelatedBehaviour),
                                serial::AnyRef{}, BehaviourEntry(&behaviourProvider), AssetEntry(&c)},
                               {AssetEntry(&unrelated), AssetEntry(&c)});
    EXPECT_EQ(startup.MainLayout(),
              (std::vector<std::string>{"UnityTimeSystem", "A", "FromBehaviour", "C", "EndFrame"}));
    // The same provider object stands in both lists and gives a group to each pipeline.
    EXPECT_EQ(startup.FixedLayout(),
              (std::vector<std::string>{"FixedTimeSystem", "C", "FixedUpdateEndFrame"}));
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(EcsStartupTest, TimeIsZeroDuringInitAndFixedDeltaUntilTheFirstPhysicsStep) {
    engine.Time().FixedDeltaTime = 0.02f;
    engine.Frame(0.01f); // the clock is already running when the scene starts
    AssetProvider probe("Probe", [](ecs::Systems& g, ecs::Systems&, ecs::Systems&) { g.Add<TimeProbe>(); });
    EcsStartup& startup = Make({AssetEntry(&probe)});
    // The engine clock already stands at 0.01, yet init sees zeros: the service is filled by the
    // time systems' runs, and init comes before the first of them.
    EXPECT_EQ(TimeProbe::AtInit.Time, 0.0f);
    EXPECT_EQ(TimeProbe::AtInit.DeltaTime, 0.0f);
    EXPECT_EQ(TimeProbe::AtInit.FixedDeltaTime, 0.0f);

    // The fixed pipeline's time system leaves Time and DeltaTime alone.
    startup.FixedSystems()->Run();
    // Running the fixed systems by hand, outside a frame, shows what they alone write:
    // FixedDeltaTime becomes 0.02 and the other two stay 0. The service is then zeroed so that
    // this does not leak into the frames below.
    EXPECT_EQ(startup.Time()->Time, 0.0f);
    EXPECT_EQ(startup.Time()->DeltaTime, 0.0f);
    EXPECT_FLOAT_EQ(startup.Time()->FixedDeltaTime, 0.02f);
    *startup.Time() = {};

    engine.Frame(0.005f); // accumulator 0.015: no physics step yet
    // One sample only: the manual run above was of the fixed pipeline, and the probe belongs to
    // the main one.
    ASSERT_EQ(TimeProbe::Seen.size(), 1u);
    EXPECT_EQ(TimeProbe::Seen[0].FixedDeltaTime, 0.0f);
    EXPECT_FLOAT_EQ(TimeProbe::Seen[0].DeltaTime, 0.005f);
    // Time is the engine's total and not the time since the start: 0.01 before the scene plus
    // 0.005 now.
    EXPECT_FLOAT_EQ(TimeProbe::Seen[0].Time, 0.015f);
    engine.Frame(0.01f); // a step is due
    ASSERT_EQ(TimeProbe::Seen.size(), 2u);
    // The accumulator reached 0.025, so one step of 0.02 ran. The probe sees its value in the same
    // frame, so physics steps come before the main run.
    EXPECT_FLOAT_EQ(TimeProbe::Seen[1].FixedDeltaTime, 0.02f);
}

TEST_F(EcsStartupTest, SignalFromASystemIsSeenOnlyAfterItAndGoneNextFrame) {
    AssetProvider first("First",
                        [](ecs::Systems& g, ecs::Systems&, ecs::Systems&) { g.Add<Observer>("early"); });
    // The emitter stands between two observers of its own group, and the other groups lie before
    // and after it. This separates order inside a group from order between groups.
    AssetProvider second("Second", [](ecs::Systems& g, ecs::Systems& endFrame, ecs::Systems&) {
        g.Add<Observer>("before").Add<Emitter>().Add<Observer>("after");
        // Removal of Signal is registered in the shared end group, which runs after the third
        // group. That is why "later" still sees a signal emitted in the second.
        endFrame.OneFrame<Signal>();
    });
    AssetProvider third("Third",
                        [](ecs::Systems& g, ecs::Systems&, ecs::Systems&) { g.Add<Observer>("later"); });
    EcsStartup& startup = Make({AssetEntry(&first), AssetEntry(&second), AssetEntry(&third)});

    Emitter::EmitNext = true;
    engine.Frame(0.016f);
    EXPECT_EQ(g_log,
              (std::vector<std::string>{"early sees 0", "before sees 0", "after sees 1", "later sees 1"}));
    g_log.clear();
    engine.Frame(0.016f);
    EXPECT_EQ(g_log,
              (std::vector<std::string>{"early sees 0", "before sees 0", "after sees 0", "later sees 0"}));
    // Signal was the entity's only component, so removing it removed the entity too.
    EXPECT_EQ(startup.GetWorld()->EntityCount(), 0u);

    // Added between runs (as an engine callback would): every system sees it in exactly the next run.
    startup.GetWorld()->NewEntity().Get<Signal>();
    g_log.clear();
    engine.Frame(0.016f);
    // The second frame proves the removal: the end group of the first took the signal away after
    // all four observers had counted it.
    engine.Frame(0.016f);
    EXPECT_EQ(g_log,
              (std::vector<std::string>{"early sees 1", "before sees 1", "after sees 1", "later sees 1",
                                        "early sees 0", "before sees 0", "after sees 0", "later sees 0"}));
}

TEST_F(EcsStartupTest, SharedObjectInjectedIntoTheMainPipelineReachesEveryGroup) {
    struct Wallets {
        int Amount = 7;
    } wallets;
    // Asks for the object by the type of its pointer field and knows nothing of the group that
    // supplies it.
    struct Reader : ecs::IRunSystem {
        void Inject(ecs::Injector& in) override { in(_wallets); }
        void Run() override { g_log.push_back("amount " + std::to_string(_wallets->Amount)); }
        Wallets* _wallets = nullptr;
    };
    AssetProvider reader("Reader", [](ecs::Systems& g, ecs::Systems&, ecs::Systems&) { g.Add<Reader>(); });
    // The giver comes after the reader in the list and adds no systems of its own. The reader
    // still gets the object, so injection has to wait until every provider has been called.
    AssetProvider giver("Giver",
                        [&](ecs::Systems&, ecs::Systems&, ecs::Systems& main) { main.Inject(wallets); });
    Make({AssetEntry(&reader), AssetEntry(&giver)});
    engine.Frame(0.016f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"amount 7"}));
}

TEST_F(EcsStartupTest, DisablingDestroysEveryEntityAndEnablingStartsFresh) {
    AssetProvider probe("Probe", [](ecs::Systems& g, ecs::Systems&, ecs::Systems&) { g.Add<TimeProbe>(); });
    EcsStartup& startup = Make({AssetEntry(&probe)});
    // Usable only until the startup is disabled, since the world is destroyed then.
    ecs::World* first = startup.GetWorld();
    ecs::Entity made = first->NewEntity();
    made.Get<Tracked>().Value = 5;
    engine.Frame(0.016f);
    // One entity was made by TimeProbe::Init during the start and one by this test.
    EXPECT_EQ(first->EntityCount(), 2u);
    EXPECT_EQ(TimeProbe::Inits, 1);
    const int resetsBefore = Tracked::Resets; // reset routines also run on fresh slots

    startup.SetEnabled(false);
    EXPECT_EQ(startup.GetWorld(), nullptr);
    EXPECT_EQ(startup.MainSystems(), nullptr);
    EXPECT_EQ(startup.FixedSystems(), nullptr);
    EXPECT_EQ(Tracked::Resets - resetsBefore, 2); // both entities' components were removed with the world
    // Remembered so that the frame below can show that a disabled startup runs no systems.
    const size_t runs = TimeProbe::Seen.size();
    engine.Frame(0.016f);
    EXPECT_EQ(TimeProbe::Seen.size(), runs);

    startup.SetEnabled(true);
    // Enabling asks the same provider for a second group, so a provider must be able to build from
    // scratch more than once.
    EXPECT_EQ(probe.Calls, 2);
    EXPECT_EQ(TimeProbe::Inits, 2);
    ASSERT_NE(startup.GetWorld(), nullptr);
    EXPECT_EQ(startup.GetWorld()->EntityCount(), 1u); // only what the init system made again
    EXPECT_EQ(TimeProbe::AtInit.DeltaTime, 0.0f);     // a new TimeService
    engine.Frame(0.016f);
    // Exactly one more sample: the new pipeline runs once per frame and nothing of the old one is
    // still running.
    EXPECT_EQ(TimeProbe::Seen.size(), runs + 1);
}

TEST_F(EcsStartupTest, DestroyingTheObjectTearsDownOnce) {
    AssetProvider probe("Probe", [](ecs::Systems& g, ecs::Systems&, ecs::Systems&) { g.Add<TimeProbe>(); });
    Make({AssetEntry(&probe)});
    engine.Frame(0.016f);
    // The baseline leaves out the resets made on fresh slots, so the difference counts only what
    // teardown removes.
    const int resetsBefore = Tracked::Resets;
    runtime.Destroy(*object);
    engine.Frame(0.016f);
    // The world held one Tracked entity, made at init. A second teardown pass over it would give 2
    // here.
    EXPECT_EQ(Tracked::Resets - resetsBefore, 1);
    // The only sample is from the frame before Destroy, so the main pipeline did not run after it.
    EXPECT_EQ(TimeProbe::Seen.size(), 1u);
}

TEST_F(EcsStartupTest, FixedPipelineRunsOncePerPhysicsStep) {
    engine.Time().FixedDeltaTime = 0.02f;
    AssetProvider fixed("Fixed", [](ecs::Systems& g, ecs::Systems& endFrame, ecs::Systems&) {
        g.Add<Observer>("fixed");
        // For the fixed list this is the fixed pipeline's own end group, so the signal is cleared
        // after each physics step and not once per frame.
        endFrame.OneFrame<Signal>();
    });
    EcsStartup& startup = Make({}, {AssetEntry(&fixed)});
    startup.GetWorld()->NewEntity().Get<Signal>();
    // 0.05 holds two steps of 0.02 and leaves 0.01. The first step sees the signal and its end
    // group removes it, so the second sees 0.
    engine.Frame(0.05f); // two steps
    EXPECT_EQ(g_log, (std::vector<std::string>{"fixed sees 1", "fixed sees 0"}));
}

TEST_F(EcsStartupTest, FailedStartLeavesNothingHalfBuilt) {
    // Fails in the middle of the start, when the world and the end group already exist, since both
    // are passed to this call.
    struct Throwing : serial::StoredAsset, ISystemsProvider {
        std::unique_ptr<ecs::Systems> GetSystems(ecs::World&, ecs::Systems&, ecs::Systems&) override {
            throw std::runtime_error("provider failed");
        }
    } throwing;
    runtime.BeginBuild();
    // Built without Make, because the exception leaves EndBuild before Make could return the
    // reference. The component itself stays with its object and can still be read.
    EcsStartup& startup = runtime.CreateObject("ecs").AddComponent<EcsStartup>();
    startup._systemProviders = {AssetEntry(&throwing)};
    EXPECT_THROW(runtime.EndBuild(), std::runtime_error);
    EXPECT_EQ(startup.GetWorld(), nullptr);
    EXPECT_EQ(startup.MainSystems(), nullptr);
    // The engine must get through a frame with a startup that has no pipelines.
    engine.Frame(0.016f);
}

// Switches its startup's object off from inside a run, then goes on using its group's systems.
struct SwitchOff : ecs::IRunSystem {
    // Takes the pointer by reference and keeps its address, so the object is looked up at run time
    // and not when the group is built.
    explicit SwitchOff(scene::SceneObject*& target) : Target(&target) {}
    void Run() override {
        g_log.push_back("switch off");
        (*Target)->SetActive(false);
    }
    scene::SceneObject** Target;
};

TEST_F(EcsStartupTest, DeactivatedFromItsOwnRunTearsDownWhenTheRunEnds) {
    AssetProvider main("Main", [this](ecs::Systems& g, ecs::Systems&, ecs::Systems&) {
        // The fixture's member is passed itself, not a copy, because SwitchOff stores its address
        // and reads it during later runs.
        g.Add<SwitchOff>(object);
        g.Add<Observer>("after");
    });
    EcsStartup& startup = Make({AssetEntry(&main)});
    engine.Frame(0.016f);
    // The systems after the one that switched the object off still ran, on a live group.
    EXPECT_EQ(g_log, (std::vector<std::string>{"switch off", "after sees 0"}));
    // The teardown asked for during the run was put off until the run ended, and is complete when
    // the frame returns.
    EXPECT_EQ(startup.GetWorld(), nullptr);
    EXPECT_EQ(startup.MainSystems(), nullptr);
    engine.Frame(0.016f);
    // Still the two lines of the first frame: nothing runs while the object is inactive.
    EXPECT_EQ(g_log.size(), 2u);

    object->SetActive(true);
    // Activating outside a run restarts at once, without waiting for a frame.
    EXPECT_EQ(main.Calls, 2);
    ASSERT_NE(startup.GetWorld(), nullptr);
}

TEST_F(EcsStartupTest, DeactivatedFromTheFixedRunTearsDownWhenTheRunEnds) {
    engine.Time().FixedDeltaTime = 0.02f;
    AssetProvider fixed("Fixed", [this](ecs::Systems& g, ecs::Systems&, ecs::Systems&) {
        g.Add<SwitchOff>(object);
        g.Add<Observer>("after");
    });
    EcsStartup& startup = Make({}, {AssetEntry(&fixed)});
    engine.Frame(0.05f); // two steps; the second finds nothing to run
    // Only the first of the two steps wrote lines. Teardown follows that step's run and does not
    // wait for the end of the frame.
    EXPECT_EQ(g_log, (std::vector<std::string>{"switch off", "after sees 0"}));
    EXPECT_EQ(startup.FixedSystems(), nullptr);
}

TEST_F(EcsStartupTest, SwitchedOffAndOnInOneRunStartsFreshAfterIt) {
    // Asks for a stop and a start within one run, while the systems behind it still have to finish
    // on the old world.
    struct Toggle : ecs::IRunSystem {
        explicit Toggle(scene::SceneObject*& target) : Target(&target) {}
        void Run() override {
            (*Target)->SetActive(false);
            (*Target)->SetActive(true);
        }
        scene::SceneObject** Target;
    };
    AssetProvider main("Main", [this](ecs::Systems& g, ecs::Systems&, ecs::Systems&) {
        g.Add<Toggle>(object);
        g.Add<Observer>("after");
    });
    EcsStartup& startup = Make({AssetEntry(&main)});
    ecs::World* first = startup.GetWorld();
    // Marks the first world. The observer behind the toggle counts 1, so the run ended on that
    // world, and the new one must not contain this entity.
    first->NewEntity().Get<Signal>();
    engine.Frame(0.016f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"after sees 1"}));
    // One call for the first start and one for the restart: the off and on pair leads to a single
    // rebuild.
    EXPECT_EQ(main.Calls, 2);
    ASSERT_NE(startup.GetWorld(), nullptr);
    EXPECT_EQ(startup.GetWorld()->EntityCount(), 0u) << "the restart kept the old world";
}

TEST_F(EcsStartupTest, ProviderWithoutAGroupIsSkippedWithAWarningNamingIt) {
    // Is a provider but hands back no group. Unlike an entry that is no provider at all, this one
    // is reported.
    struct Empty : serial::StoredAsset, ISystemsProvider {
        std::unique_ptr<ecs::Systems> GetSystems(ecs::World&, ecs::Systems&, ecs::Systems&) override {
            return nullptr;
        }
    } empty;
    // The warning names the provider by its asset identity, so one must be set for the text check
    // below.
    empty.SetAssetIdentity("providers/EmptyProvider", "EmptyProvider");
    AssetProvider after("After", {});
    LogCapture log;
    EcsStartup& startup = Make({AssetEntry(&empty), AssetEntry(&after)}, {AssetEntry(&empty)});
    EXPECT_EQ(startup.MainLayout(), (std::vector<std::string>{"UnityTimeSystem", "After", "EndFrame"}));
    EXPECT_EQ(startup.FixedLayout(), (std::vector<std::string>{"FixedTimeSystem", "FixedUpdateEndFrame"}));
    // The provider stands in both lists, and each pipeline reports it once.
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
    EXPECT_TRUE(log.Contains("providers/EmptyProvider")) << (log.Lines().empty() ? "" : log.Lines()[0].Text);
    // The pipelines must also run with the skipped entry, not just be laid out without it.
    engine.Frame(0.016f);
}

} // namespace
} // namespace wh::app
