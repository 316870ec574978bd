/*
 * Builds small trees of system groups around a world and checks what each pass over them does.
 * Objects are handed to groups first, then Init passes them to the systems' Inject and calls the
 * init systems, and Run walks the tree in the order things were added. The test systems report
 * through pointers to vectors, counters or their own fields, which the assertions read afterwards.
 * One set of tests also follows a component that a OneFrame step removes at its own place in the
 * run order.
 */
#include "engine/ecs/Ecs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace wh::ecs {
namespace {

struct Time {
    float Delta = 0;
};
struct Signal {
    int Value = 0;
};
struct Body {
    int Value = 0;
};

using Journal = std::vector<std::string>;

// Writes "<name>.init" and "<name>.run" into the journal injected into its group.
struct Recorder : IInitSystem, IRunSystem {
    explicit Recorder(std::string name) : _name(std::move(name)) {}
    void Inject(Injector& in) override { in(_journal); }
    void Init() override { _journal->push_back(_name + ".init"); }
    void Run() override { _journal->push_back(_name + ".run"); }
    std::string _name;
    // Null until Inject has run. Init and Run dereference it unchecked, so a Journal has to be
    // injected into the group or one of its parents first.
    Journal* _journal = nullptr;
};

// Implements only the run interface, so it adds an entry to the run journal and none to the init
// journal.
struct RunOnly : IRunSystem {
    void Inject(Injector& in) override { in(_journal); }
    void Run() override { _journal->push_back("runOnly.run"); }
    Journal* _journal = nullptr;
};

TEST(Systems, InitAndRunWalkTheTreeInOrder) {
    World world;
    Journal journal;
    Systems root(world);
    auto nested = std::make_unique<Systems>(world, "nested");
    nested->Add<Recorder>("n1").Add<Recorder>("n2");
    // The journal is given to the root alone, yet n1 and n2 write to it too, because the nested
    // group draws on its parent's injections.
    root.Add<Recorder>("a").Add(std::move(nested)).Add<RunOnly>().Add<Recorder>("b").Inject(journal);
    root.Init();
    EXPECT_EQ(journal, (Journal{"a.init", "n1.init", "n2.init", "b.init"}));
    journal.clear();
    root.Run();
    EXPECT_EQ(journal, (Journal{"a.run", "n1.run", "n2.run", "runOnly.run", "b.run"}));
}

struct Shared {
    std::string Who;
};
struct IService {
    virtual ~IService() = default;
    virtual int Answer() const = 0;
};
struct Service : IService {
    int Answer() const override { return 42; }
};

struct Consumer : IInitSystem {
    // The tests inject no World or Filter by hand: a group supplies its own world and a filter
    // bound to it. The service is requested by its interface type, so it has to be registered
    // under that type with InjectAs.
    void Inject(Injector& in) override { in(_shared)(_service)(_world)(_filter)(_time); }
    // Copying the string during Init shows that the injected pointers are already set when init
    // systems start.
    void Init() override { Seen = _shared->Who; }
    Shared* _shared = nullptr;
    IService* _service = nullptr;
    World* _world = nullptr;
    Filter<Inc<Body>> _filter;
    const Time* _time = nullptr;
    std::string Seen;
};

TEST(Systems, InjectionsFlowFromParentsAndTheNearestGroupWins) {
    World world;
    Shared top{"top"}, middle{"middle"};
    Service service;
    Time time;
    Systems root(world);
    auto middleGroup = std::make_unique<Systems>(world, "middle");
    auto deepGroup = std::make_unique<Systems>(world, "deep");
    // The raw pointer is kept only to look at the system later. The group takes ownership on the
    // next line, so the pointer is valid as long as the tree holds the system.
    auto* deepConsumer = new Consumer;
    deepGroup->Add(std::unique_ptr<ISystem>(deepConsumer));
    auto* middleConsumer = new Consumer;
    // The deep group is given no Shared of its own. Its consumer therefore finds "middle" in the
    // nearest enclosing group rather than "top" in the root.
    middleGroup->Add(std::unique_ptr<ISystem>(middleConsumer)).Add(std::move(deepGroup)).Inject(middle);
    auto* topConsumer = new Consumer;
    root.Add(std::unique_ptr<ISystem>(topConsumer)).Add(std::move(middleGroup));
    // Injected into the root after the groups were added: still reaches them at Init.
    root.Inject(top).InjectAs<IService>(service).Inject(time);
    root.Init();
    EXPECT_EQ(topConsumer->Seen, "top");
    EXPECT_EQ(middleConsumer->Seen, "middle");
    EXPECT_EQ(deepConsumer->Seen, "middle");
    // The service and the time were injected into the root only, so equal pointers at all three
    // depths show that they pass down through two levels.
    for (Consumer* c : {topConsumer, middleConsumer, deepConsumer}) {
        EXPECT_EQ(c->_service, &service);
        EXPECT_EQ(c->_service->Answer(), 42);
        EXPECT_EQ(c->_world, &world);
        EXPECT_EQ(c->_time, &time);
        ASSERT_TRUE(c->_filter.IsBound());
    }
    // The entity is created after Init, so the injected filters must follow later changes in the
    // world and not just a snapshot.
    world.NewEntity().Get<Body>();
    EXPECT_EQ(topConsumer->_filter.Count(), 1);
    EXPECT_EQ(deepConsumer->_filter.Count(), 1);
}

struct NeedsTime : IInitSystem, IRunSystem {
    void Inject(Injector& in) override { in(_world)(_time); }
    void Init() override { ++Inits; }
    void Run() override {}
    World* _world = nullptr;
    Time* _time = nullptr;
    static inline int Inits = 0;
};

// An observer outside the pipeline finds what a nested group was given: its own group first, then the
// nested groups in run order; a type nobody was given reads as null.
TEST(Systems, FindInjectedInTreeLooksIntoNestedGroupsInRunOrder) {
    World world;
    Systems root(world, "Root");
    auto first = std::make_unique<Systems>(world, "First");
    auto second = std::make_unique<Systems>(world, "Second");
    auto inner = std::make_unique<Systems>(world, "Inner");
    Time rootTime, innerTime;
    Journal firstJournal, innerJournal;
    Signal innerSignal;
    // A Time is given here as well as to the root, which makes the lookup for Time below a real
    // choice between two candidates.
    inner->Inject(innerJournal).Inject(innerSignal).Inject(innerTime);
    first->Inject(firstJournal);
    second->Add(std::move(inner));
    root.Add(std::move(first)).Add(std::move(second)).Inject(rootTime);

    EXPECT_EQ(root.FindInjectedInTree<Time>(), &rootTime) << "the group's own before its nested ones";
    EXPECT_EQ(root.FindInjectedInTree<Journal>(), &firstJournal) << "the first nested group in run order";
    EXPECT_EQ(root.FindInjectedInTree<Signal>(), &innerSignal) << "two levels down";
    EXPECT_EQ(root.FindInjectedInTree<Body>(), nullptr);
    root.Destroy();
    EXPECT_EQ(root.FindInjectedInTree<Signal>(), nullptr) << "gone with the tree";
}

TEST(Systems, AMissingInjectionFailsAtInitNamingTheSystemAndTheType) {
    World world;
    Journal journal;
    Systems root(world);
    auto nested = std::make_unique<Systems>(world, "nested");
    nested->Add<NeedsTime>();
    // The recorder comes before the failing system in tree order. If injection and Init were
    // interleaved per system, "first.init" would already be in the journal when the error is
    // thrown.
    root.Add<Recorder>("first").Add(std::move(nested)).Inject(journal);
    // The counter is static and shared by all instances, so it is reset before it is measured.
    NeedsTime::Inits = 0;
    try {
        root.Init();
        FAIL() << "no error";
    } catch (const InjectionError& error) {
        // The expected texts hold fully qualified type names, so renaming a type or moving it to
        // another namespace changes them.
        EXPECT_STREQ(error.what(),
                     "wh::ecs::(anonymous namespace)::NeedsTime needs wh::ecs::(anonymous namespace)::Time, "
                     "which is not injected");
        EXPECT_EQ(error.SystemName, "wh::ecs::(anonymous namespace)::NeedsTime");
        EXPECT_EQ(error.TypeName, "wh::ecs::(anonymous namespace)::Time");
    }
    EXPECT_TRUE(journal.empty()) << "no init system ran before the injections were complete";
    EXPECT_EQ(NeedsTime::Inits, 0);
}

TEST(Systems, NamesAreReadable) {
    World world;
    Systems unnamed(world), named(world, "WHGame");
    EXPECT_EQ(unnamed.Name(), "Systems");
    EXPECT_EQ(named.GroupName(), "WHGame");
    EXPECT_EQ(named.Name(), "WHGame");
    NeedsTime system;
    EXPECT_EQ(system.Name(), "wh::ecs::(anonymous namespace)::NeedsTime");
}

// Records, on every run, whether a Signal is present; optionally adds one.
struct Watcher : IRunSystem {
    Watcher(std::vector<int>* seen, bool produce) : Seen(seen), Produce(produce) {}
    void Inject(Injector& in) override { in(_signals)(_world); }
    void Run() override {
        // The count is taken before the optional add, so a producer does not count the signal it
        // makes in the same run.
        Seen->push_back(_signals.Count());
        if (Produce) _world->NewEntity().Get<Signal>();
    }
    Filter<Inc<Signal>> _signals;
    World* _world = nullptr;
    std::vector<int>* Seen;
    bool Produce;
};

// Members are destroyed in reverse order, so the root goes before the vectors its watchers point
// to and before the world it refers to. Keep the root declared last.
struct OneFramePipeline {
    World world;
    std::vector<int> before, producer, after;
    Systems root{world};
    OneFramePipeline() {
        auto endFrame = std::make_unique<Systems>(world, "EndFrame");
        endFrame->OneFrame<Signal>();
        root.Add<Watcher>(&before, false).Add<Watcher>(&producer, true).Add<Watcher>(&after, false);
        // Added after the three watchers, so the signals are removed once they have all run.
        root.Add(std::move(endFrame));
        root.Init();
    }
};

TEST(Systems, AOneFrameComponentAddedByASystemIsSeenOnlyByTheSystemsAfterIt) {
    OneFramePipeline p;
    p.root.Run();
    p.root.Run();
    // In each run the first two watchers count 0, the producer then adds one signal and the last
    // counts 1. The removal at the end brings the second run back to 0, 0, 1.
    EXPECT_EQ(p.before, (std::vector<int>{0, 0}));
    EXPECT_EQ(p.producer, (std::vector<int>{0, 0}));
    EXPECT_EQ(p.after, (std::vector<int>{1, 1}));
    EXPECT_EQ(p.world.EntityCount(), 0u) << "signal entities left empty are destroyed";
}

TEST(Systems, AOneFrameComponentAddedOutsideThePipelineIsSeenByEverySystemInTheNextRunOnly) {
    OneFramePipeline p;
    Entity holder = p.world.NewEntity();
    holder.Get<Body>();
    holder.Get<Signal>(); // e.g. from a contact callback between two runs
    p.root.Run();
    p.root.Run();
    // The holder's signal is there from the start of run one, so the counts are 1, 1, and 2 once
    // the producer has added its own. In run two only the produced signal is left: 0, 0, 1.
    EXPECT_EQ(p.before, (std::vector<int>{1, 0}));
    EXPECT_EQ(p.producer, (std::vector<int>{1, 0}));
    EXPECT_EQ(p.after, (std::vector<int>{2, 1}));
    EXPECT_TRUE(holder.IsAlive()) << "an entity with other components survives the removal";
    EXPECT_FALSE(holder.Has<Signal>());
}

TEST(Systems, OneFrameRemovalHappensWhereItIsRegistered) {
    World world;
    std::vector<int> first, second;
    Systems root(world);
    auto inner = std::make_unique<Systems>(world, "LevelSpawner");
    // The removal is registered after the watcher in the same group, so that watcher still counts
    // the signal.
    inner->Add<Watcher>(&first, false).OneFrame<Signal>();
    root.Add(std::move(inner)).Add<Watcher>(&second, false);
    root.Init();
    world.NewEntity().Get<Signal>();
    root.Run();
    EXPECT_EQ(first, (std::vector<int>{1}));
    EXPECT_EQ(second, (std::vector<int>{0})) << "removed inside the nested group, before the later system";
}

// The destructor reports through the pointer, so the counter must outlive the system. The test
// declares it before the root for that reason.
struct Counted : IRunSystem {
    explicit Counted(int* destroyed) : Destroyed(destroyed) {}
    ~Counted() override { ++*Destroyed; }
    void Run() override {}
    int* Destroyed;
};

TEST(Systems, DestroyTearsDownTheWholeTree) {
    World world;
    int destroyed = 0;
    Systems root(world);
    auto nested = std::make_unique<Systems>(world);
    nested->Add<Counted>(&destroyed);
    root.Add<Counted>(&destroyed).Add(std::move(nested));
    root.Init();
    root.Destroy();
    // One system sat in the root and one in the nested group, so 2 means both levels were torn
    // down, each system once.
    EXPECT_EQ(destroyed, 2);
    root.Destroy(); // a second destroy finds nothing
    EXPECT_EQ(destroyed, 2);
    // The death test runs the statement in a child process, so the abort does not end the test
    // itself.
    EXPECT_DEATH(root.Run(), "not initialised or was destroyed");
}

} // namespace
} // namespace wh::ecs
