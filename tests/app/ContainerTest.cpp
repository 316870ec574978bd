/*
 * Exercises the container with small stand-alone types: plain objects to bind, views that list
 * their injectable fields, and installers and initialisables that write to a shared log. The tests
 * cover lookup through parent containers, the order of install, injection and initialisation,
 * injection by runtime or named type, and ownership of shared bindings. Order is checked by
 * comparing the whole log, so an extra or misplaced call fails the test.
 */
#include "app/Container.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace wh::app::test {

struct Wallets {
    int Amount = 0;
};
struct Settings {
    bool Vibro = true;
};
struct Unbound {};

// Lists two of its three pointers; the third shows that an unlisted field stays untouched.
struct Hud {
    static void InjectFields(FieldList<Hud> f) { f.Field(&Hud::_wallets).Field(&Hud::_settings); }
    Wallets* _wallets = nullptr;
    Settings* _settings = nullptr;
    Unbound* _notMarked = nullptr;
};

// No test binds the type of its one listed field, so injecting it has to fail.
struct NeedsUnbound {
    static void InjectFields(FieldList<NeedsUnbound> f) { f.Field(&NeedsUnbound::_missing); }
    Unbound* _missing = nullptr;
};

struct BaseView {
    // Makes the type polymorphic, so that an injection through a BaseView reference can find the
    // runtime type.
    virtual ~BaseView() = default;
    static void InjectFields(FieldList<BaseView> f) { f.Field(&BaseView::_wallets); }
    Wallets* _wallets = nullptr;
};
struct Padding {
    virtual ~Padding() = default;
    int Filler[3] = {};
};
// Padding first, so that the BaseView part sits at an offset inside the object.
struct DerivedView : Padding, BaseView {
    static void InjectFields(FieldList<DerivedView> f) {
        // This InjectFields hides the base's, so without the explicit call _wallets would be
        // missing from the list.
        BaseView::InjectFields(f);
        f.Field(&DerivedView::_settings);
    }
    Settings* _settings = nullptr;
};
// Has no InjectFields of its own, so the name resolves to BaseView's.
struct InheritsList : BaseView {};

// Written by both recorders below; SetUp clears it so that no test sees another's entries.
std::vector<std::string> g_log;

struct RecordingInstaller : IInstaller {
    std::string Name;
    Wallets* Bound = nullptr;
    explicit RecordingInstaller(std::string name, Wallets* bound = nullptr)
        : Name(std::move(name)), Bound(bound) {}
    void Install(IContainer& c) override {
        g_log.push_back("install " + Name);
        // With a null Bound the installer only logs, which is enough for the tests of order.
        if (Bound) c.Bind<Wallets>(Bound);
    }
};

struct RecordingInitializable : IInitializable {
    std::string Name;
    Hud* Seen = nullptr;
    explicit RecordingInitializable(std::string name, Hud* seen = nullptr)
        : Name(std::move(name)), Seen(seen) {}
    void Init() override {
        // The suffix records the hud's state at the moment of Init, which shows whether injection
        // came first.
        g_log.push_back("init " + Name + (Seen && Seen->_wallets ? " (hud injected)" : ""));
    }
};

class ContainerTest : public ::testing::Test {
protected:
    void SetUp() override { g_log.clear(); }
    Wallets wallets;
    Settings settings;
};

TEST_F(ContainerTest, BindTwiceKeepsTheSecond) {
    Container c;
    Wallets second;
    c.Bind<Wallets>(&wallets);
    c.Bind<Wallets>(&second);
    EXPECT_EQ(c.Component<Wallets>(), &second);
    // A count of 1 shows that the second bind replaced the entry and was not stored beside it.
    EXPECT_EQ(c.BindingCount(), 1u);
}

TEST_F(ContainerTest, MissingTypeWithoutParentNamesTheType) {
    Container c;
    try {
        c.Component<Unbound>();
        FAIL() << "no exception";
    } catch (const InjectorException& e) {
        EXPECT_STREQ(e.what(), "wh::app::test::Unbound is not at container");
    }
    // The lookup by typeid reports a missing type with the same exception as the typed one.
    EXPECT_THROW(c.Component(typeid(std::vector<int>)), InjectorException);
}

TEST_F(ContainerTest, LookupFallsBackToTheTopContainer) {
    Container top;
    top.Bind<Wallets>(&wallets);
    Container child(&top);
    child.Bind<Settings>(&settings);
    EXPECT_EQ(child.Component<Wallets>(), &wallets);
    EXPECT_EQ(child.Component<Settings>(), &settings);
    // Lookup only goes upwards: a parent does not see what its child binds.
    EXPECT_THROW(top.Component<Settings>(), InjectorException);
    EXPECT_THROW(child.Component<Unbound>(), InjectorException);

    Wallets* found = nullptr;
    EXPECT_TRUE(child.SafeGetComponent(found));
    EXPECT_EQ(found, &wallets);
    // Starts non-null so that the check for null proves the failed lookup cleared it; the pointer
    // is never dereferenced.
    Unbound* missing = reinterpret_cast<Unbound*>(&wallets);
    EXPECT_FALSE(child.SafeGetComponent(missing));
    EXPECT_EQ(missing, nullptr);

    Container other;
    // A new parent cuts the child off from top, so the Wallets found a moment ago can no longer be
    // reached.
    child.SetTopContainer(&other);
    EXPECT_FALSE(child.SafeGetComponent(found));
}

TEST_F(ContainerTest, BoundEmptyValueStaysEmpty) {
    Container top;
    top.Bind<Wallets>(&wallets);
    Container c(&top);
    c.Bind<Wallets>(static_cast<Wallets*>(nullptr));
    EXPECT_EQ(c.Component<Wallets>(), nullptr);
    // Starts non-null, so a null afterwards must have been written by the lookup.
    Wallets* found = &wallets;
    EXPECT_TRUE(c.SafeGetComponent(found)); // bound here, even if empty: the parent is not asked
    EXPECT_EQ(found, nullptr);
}

TEST_F(ContainerTest, ObjectBoundAsAnotherTypeIsAConversionError) {
    Container c;
    Binding b = Binding::Of(&settings);
    // Files a Settings object under the Wallets type; the mismatch comes to light at lookup, not
    // here.
    c.Bind(typeid(Wallets), b);
    EXPECT_THROW(c.Component<Wallets>(), ConversionError);
    Wallets* found = nullptr;
    // A missing type makes SafeGetComponent return false, but an object of the wrong type still
    // throws.
    EXPECT_THROW(c.SafeGetComponent(found), std::bad_cast);
}

TEST_F(ContainerTest, InitInjectsBoundObjectsThenInitialisesInOrder) {
    Hud hud;
    RecordingInitializable first("first", &hud), second("second");
    Container c;
    // The hud is bound before the objects it needs, which works because injection waits until
    // Init, when all three bindings are in place.
    c.Bind<Hud>(&hud);
    c.Bind<Wallets>(&wallets);
    c.Bind<Settings>(&settings);
    c.RegisterInitializable(first);
    c.RegisterInitializable(second);
    c.Init();
    EXPECT_EQ(hud._wallets, &wallets);
    EXPECT_EQ(hud._settings, &settings);
    EXPECT_EQ(hud._notMarked, nullptr);
    EXPECT_EQ(g_log, (std::vector<std::string>{"init first (hud injected)", "init second"}));
    EXPECT_TRUE(c.Installed());
    EXPECT_TRUE(c.Initialized());
    // A repeated Init must not run the initialisables again, so the log keeps its two lines.
    c.Init();
    EXPECT_EQ(g_log.size(), 2u);
}

TEST_F(ContainerTest, InitFailsWhenAnInjectableTypeIsBoundNowhere) {
    NeedsUnbound needs;
    Container top;
    // The empty parent makes the lookup go through the whole chain before it fails.
    Container c(&top);
    c.Bind<NeedsUnbound>(&needs);
    try {
        c.Init();
        FAIL() << "no exception";
    } catch (const InjectorException& e) {
        EXPECT_STREQ(e.what(), "wh::app::test::Unbound is not at container");
    }
}

TEST_F(ContainerTest, InstallRunsInstallersOnceInOrder) {
    RecordingInstaller a("a"), b("b", &wallets);
    Container c(std::vector<IInstaller*>{&a, &b});
    EXPECT_FALSE(c.Installed());
    c.Install();
    // The repeated call must add nothing: the log below holds each installer once.
    c.Install();
    c.Init(); // already installed: no second install
    EXPECT_EQ(g_log, (std::vector<std::string>{"install a", "install b"}));
    EXPECT_EQ(c.Component<Wallets>(), &wallets);
}

TEST_F(ContainerTest, InitInstallsFirstWhenNeeded) {
    RecordingInstaller a("a", &wallets);
    Container c(std::vector<IInstaller*>{&a});
    // No Install call comes first, so the binding checked below can only come from Init running
    // the installer.
    c.Init();
    EXPECT_EQ(g_log, (std::vector<std::string>{"install a"}));
    EXPECT_EQ(c.Component<Wallets>(), &wallets);
}

TEST_F(ContainerTest, InjectUsesTheDynamicTypeOrTheNamedType) {
    Reflector::Register<DerivedView>();
    Container c;
    c.Bind<Wallets>(&wallets);
    c.Bind<Settings>(&settings);

    DerivedView view;
    BaseView& asBase = view;
    c.Inject(asBase); // dynamic type: both fields
    EXPECT_EQ(view._wallets, &wallets);
    EXPECT_EQ(view._settings, &settings);

    DerivedView other;
    // The explicit template argument picks BaseView's list whatever the object's runtime type is,
    // so _settings stays null.
    c.Inject<BaseView>(other); // only the base's fields
    EXPECT_EQ(other._wallets, &wallets);
    EXPECT_EQ(other._settings, nullptr);

    InheritsList inherits; // no list of its own: the base's list serves
    c.Inject(inherits);
    EXPECT_EQ(inherits._wallets, &wallets);
}

// Never named by its own type before it is injected through its base.
struct UnseenView : Padding, BaseView {
    static void InjectFields(FieldList<UnseenView> f) {
        BaseView::InjectFields(f);
        f.Field(&UnseenView::_settings);
    }
    Settings* _settings = nullptr;
};

TEST_F(ContainerTest, InjectThroughABaseUsesTheRuntimeTypesFieldsWithoutRegistration) {
    Container c;
    c.Bind<Wallets>(&wallets);
    c.Bind<Settings>(&settings);
    UnseenView view;
    // The static type is now only BaseView, and that part does not start at the object's own
    // address. Filling _settings therefore needs both the runtime type and the address of the full
    // object.
    BaseView& asBase = view;
    c.Inject(asBase);
    EXPECT_EQ(view._wallets, &wallets);
    EXPECT_EQ(view._settings, &settings);
}

TEST_F(ContainerTest, SharedBindingKeepsTheObjectAlive) {
    std::weak_ptr<Wallets> watch;
    {
        Container c;
        auto owned = std::make_shared<Wallets>();
        owned->Amount = 5;
        watch = owned;
        // After the move the container holds the only strong reference, since the weak watch does
        // not keep the object alive.
        c.Bind<Wallets>(std::move(owned));
        EXPECT_EQ(c.Component<Wallets>()->Amount, 5);
        EXPECT_FALSE(watch.expired());
    }
    // The container went out of scope and released the last reference with it.
    EXPECT_TRUE(watch.expired());
}

} // namespace wh::app::test
