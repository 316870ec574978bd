/*
 * Checks how a MonoContainer installs, what its lookups find and which container it falls back on
 * as parent. Objects are built through the scene Runtime or the SceneManager, and containers
 * install when the build ends, so a test fills their lists before that. Installers bind the
 * address of a value they hold themselves, which lets a test tell by pointer comparison whose
 * binding a lookup or an injected field got. The order of the install steps is recorded in
 * g_steps, which SetUp empties.
 */
#include "app/MonoContainer.h"
#include "app/Installers.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wh::app::test {

std::vector<std::string> g_steps;

struct Wallets {
    int Amount = 0;
};
struct Vibro {
    bool Enabled = true;
};

// Installer on the behaviour side. What it binds is its own member, so the binding is good only
// while the installer's object lives.
struct WalletsInstaller : AMonoInstaller {
    Wallets Value;
    void Install(IContainer& c) override {
        g_steps.push_back("mono installer");
        c.Bind<Wallets>(&Value);
    }
};

// Counterpart on the asset side. It belongs to no scene object, and the tests keep it as a local
// that outlives the build.
struct VibroInstaller : ASOInstaller {
    Vibro Value;
    void Install(IContainer& c) override {
        g_steps.push_back("asset installer");
        c.Bind<Vibro>(&Value);
    }
};

// Takes part in three phases of an install: it registers itself, has a field injected and is
// initialised at the end.
struct SelfRegistering : scene::Behaviour, IComponent, IInitializable {
    // Names the members to inject. The container fills each one by its pointer type, here from
    // whatever is bound as Wallets.
    static void InjectFields(FieldList<SelfRegistering> f) { f.Field(&SelfRegistering::_wallets); }
    void Register(IContainer& c) override {
        g_steps.push_back("mono component");
        c.Bind<SelfRegistering>(this);
        // Asks for Init to be called later: it comes after all listed components have registered.
        c.RegisterInitializable(*this);
    }
    // The text shows whether the field was filled before Init, so a wrong order changes the
    // recorded steps.
    void Init() override { g_steps.push_back(_wallets ? "init with wallets" : "init without wallets"); }
    Wallets* _wallets = nullptr;
};

// Registers without binding anything, so its call leaves a step but a lookup of its type finds
// nothing.
struct AssetComponent : serial::StoredAsset, IComponent {
    void Register(IContainer&) override { g_steps.push_back("asset component"); }
};

// Accepted by the component list, which takes behaviours of many kinds, but rejected at install
// because it has no IComponent side.
struct NotAComponent : scene::Behaviour {};

class MonoContainerTest : public ::testing::Test {
protected:
    void SetUp() override { g_steps.clear(); }
    // Must be declared first, since the two Install calls below take it while the fixture is being
    // constructed.
    Engine engine;
    scene::Runtime& runtime = scene::Runtime::Install(engine);
    scene::SceneManager& manager = scene::SceneManager::Install(engine);
};

TEST_F(MonoContainerTest, InstallRunsItsStepsInOrderWhenTheObjectIsCreated) {
    VibroInstaller vibroInstaller;
    AssetComponent assetComponent;
    runtime.BeginBuild();
    scene::SceneObject& o = runtime.CreateObject("container");
    auto& container = o.AddComponent<MonoContainer>();
    auto& installer = o.AddComponent<WalletsInstaller>();
    auto& self = o.AddComponent<SelfRegistering>();
    container.MonoInstallers().push_back(&installer);
    container.SOInstallers().push_back(&vibroInstaller);
    container.MonoComponents().push_back(&self);
    container.SOComponents().push_back(&assetComponent);
    // Adding the component does not install it. The lists may be filled until the build ends.
    EXPECT_FALSE(container.Installed());
    runtime.EndBuild();

    EXPECT_TRUE(container.Installed());
    // Installers come before components so that bindings exist when fields are injected, and Init
    // comes last so that it can use them.
    EXPECT_EQ(g_steps, (std::vector<std::string>{"mono installer", "asset installer", "mono component",
                                                 "asset component", "init with wallets"}));
    // No installer binds the scene object: the container makes its own object available by itself.
    EXPECT_EQ(container.Component<scene::SceneObject>(), &o);
    EXPECT_EQ(container.Component<Wallets>(), &installer.Value);
    EXPECT_EQ(container.Component<Vibro>(), &vibroInstaller.Value);
    EXPECT_EQ(self._wallets, &installer.Value);
    // A second init does nothing.
    container.Init();
    // Still five steps, so neither the installers nor the registered Init ran again.
    EXPECT_EQ(g_steps.size(), 5u);
}

TEST_F(MonoContainerTest, ComponentThatIsNotAnIComponentAbortsTheInstall) {
    runtime.BeginBuild();
    scene::SceneObject& o = runtime.CreateObject("container");
    auto& container = o.AddComponent<MonoContainer>();
    container.MonoComponents().push_back(&o.AddComponent<NotAComponent>());
    try {
        // Called directly while the build is still open, so the exception can be caught here and
        // does not come out of EndBuild.
        container.Install();
        FAIL() << "no exception";
    } catch (const ConversionError& e) {
        // The message has to name the list and the index, which is what locates a wrong entry in a
        // scene.
        EXPECT_NE(std::string(e.what()).find("_monoComponents[0]"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("NotAComponent is not an IComponent"), std::string::npos)
            << e.what();
    }
    // An aborted install does not count as done.
    EXPECT_FALSE(container.Installed());
    // The build is dropped and not ended, since ending it is what installs containers in these
    // tests.
    runtime.AbortBuild();
}

TEST_F(MonoContainerTest, SceneContainerFindsWhatOnlyTheAppContainerBinds) {
    runtime.BeginBuild();
    scene::SceneObject& app = runtime.CreateObject("app");
    auto& appContainer = app.AddComponent<AppContainer>();
    auto& installer = app.AddComponent<WalletsInstaller>();
    // Only the application container gets the installer, so a Wallets found through the scene
    // container must come from its parent.
    appContainer.MonoInstallers().push_back(&installer);
    scene::SceneObject& sceneObject = runtime.CreateObject("scene");
    auto& sceneContainer = sceneObject.AddComponent<SceneContainer>();
    runtime.EndBuild();

    EXPECT_EQ(AppContainer::Instance(), &appContainer);
    EXPECT_EQ(SceneContainer::Instance(), &sceneContainer);
    Wallets* found = nullptr;
    // Looks in the container itself, then in its parent. It reports success by its result and
    // hands the pointer back through the argument.
    EXPECT_TRUE(sceneContainer.SafeGetComponent(found));
    EXPECT_EQ(found, &installer.Value);
    Vibro* missing = nullptr;
    // A type that neither container binds gives false here, while Component throws for it.
    EXPECT_FALSE(sceneContainer.SafeGetComponent(missing));
    // The scene container's own object shadows the application's.
    EXPECT_EQ(sceneContainer.Component<scene::SceneObject>(), &sceneObject);
    try {
        appContainer.Component<Vibro>();
        FAIL() << "no exception";
    } catch (const InjectorException& e) {
        // The whole text is compared and includes the qualified type name, so moving or renaming
        // Vibro changes what is expected.
        EXPECT_STREQ(e.what(), "wh::app::test::Vibro is not at container");
    }
}

TEST_F(MonoContainerTest, PlainContainerTakesTheSceneContainerPresentWhenItInstalls) {
    runtime.BeginBuild();
    // Created before the scene container, so there is none to take as parent when this one
    // installs.
    auto& early = runtime.CreateObject("early").AddComponent<MonoContainer>();
    scene::SceneObject& sceneObject = runtime.CreateObject("scene");
    auto& sceneContainer = sceneObject.AddComponent<SceneContainer>();
    auto& installer = sceneObject.AddComponent<WalletsInstaller>();
    sceneContainer.MonoInstallers().push_back(&installer);
    auto& late = runtime.CreateObject("late").AddComponent<MonoContainer>();
    runtime.EndBuild();

    Wallets* found = nullptr;
    // The scene container exists by now, but the parent was settled at install time and a later
    // lookup does not search for a new one.
    EXPECT_FALSE(early.SafeGetComponent(found));
    EXPECT_EQ(early.InnerContainer()->TopContainer(), nullptr);
    EXPECT_TRUE(late.SafeGetComponent(found));
    EXPECT_EQ(found, &installer.Value);
}

TEST_F(MonoContainerTest, PlainContainerNeverTakesTheSceneContainerOfAnEarlierScene) {
    // Filled by the build callback of scene B, which runs only when that scene is loaded.
    MonoContainer* early = nullptr;
    manager.SetBuildScene(0, "A", [&](scene::Scene&, std::string&) {
        runtime.CreateObject("scene").AddComponent<SceneContainer>();
        return true;
    });
    manager.SetBuildScene(1, "B", [&](scene::Scene&, std::string&) {
        // Created ahead of B's own scene container, so the only one it could wrongly pick up is
        // that of scene A.
        early = &runtime.CreateObject("early").AddComponent<MonoContainer>();
        runtime.CreateObject("scene").AddComponent<SceneContainer>();
        return true;
    });
    ASSERT_TRUE(manager.LoadSceneNow(0));
    ASSERT_TRUE(manager.LoadSceneNow(1));
    ASSERT_NE(early, nullptr);
    // A pointer here would mean that the scene container of A was still registered while B was
    // being built.
    EXPECT_EQ(early->InnerContainer()->TopContainer(), nullptr);
    scene::SceneObject* found = nullptr;
    EXPECT_TRUE(early->SafeGetComponent(found));
    EXPECT_EQ(found, &early->Object()); // its own object, and nothing from a parent
}

TEST_F(MonoContainerTest, CustomTopContainerReplacesTheDefaultParent) {
    runtime.BeginBuild();
    scene::SceneObject& a = runtime.CreateObject("a");
    auto& custom = a.AddComponent<MonoContainer>();
    auto& installer = a.AddComponent<WalletsInstaller>();
    custom.MonoInstallers().push_back(&installer);
    // Exists before the child and would be its default parent. It binds no Wallets, so a
    // successful lookup proves that the custom parent was used.
    runtime.CreateObject("scene").AddComponent<SceneContainer>();
    auto& child = runtime.CreateObject("child").AddComponent<MonoContainer>();
    // Has to come before EndBuild, because the parent is chosen during the install. The call also
    // turns on the flag checked below.
    child.SetCustomTopContainer(&custom);
    runtime.EndBuild();
    EXPECT_TRUE(child.UseCustomTopContainer());
    EXPECT_EQ(child.Component<Wallets>(), &installer.Value);
}

TEST_F(MonoContainerTest, AppContainerSurvivesSceneLoadsAndInstancesClearWithTheirObjects) {
    int builds = 0;
    manager.SetBuildScene(0, "Init", [&](scene::Scene&, std::string&) {
        runtime.CreateObject("app").AddComponent<AppContainer>();
        ++builds;
        return true;
    });
    manager.SetBuildScene(1, "Game", [&](scene::Scene&, std::string&) {
        runtime.CreateObject("scene").AddComponent<SceneContainer>();
        return true;
    });
    ASSERT_TRUE(manager.LoadSceneNow(0));
    AppContainer* app = AppContainer::Instance();
    ASSERT_NE(app, nullptr);
    // A Ref turns false once its object is destroyed. The raw pointer alone could not show that
    // the container survived the load.
    scene::Ref<AppContainer> appRef = app;
    ASSERT_TRUE(manager.LoadSceneNow(1));
    EXPECT_EQ(AppContainer::Instance(), app);
    EXPECT_TRUE(appRef);
    ASSERT_NE(SceneContainer::Instance(), nullptr);
    // The application container from the earlier scene is still there to serve as parent.
    EXPECT_EQ(SceneContainer::Instance()->InnerContainer()->TopContainer() != nullptr, true);

    // Unloading the game scene leaves no scene container behind.
    ASSERT_TRUE(manager.LoadSceneNow(0));
    EXPECT_EQ(SceneContainer::Instance(), nullptr);
    // The re-loaded init scene makes a second application container; the later one wins.
    EXPECT_EQ(builds, 2);
    // The first container is still alive but is no longer the instance.
    EXPECT_NE(AppContainer::Instance(), app);
    AppContainer* second = AppContainer::Instance();
    runtime.DestroyImmediate(second->Object());
    // Destroying the current instance clears it. It does not fall back to the older container,
    // although that one still exists.
    EXPECT_EQ(AppContainer::Instance(), nullptr);
    // This container survived both loads, so its pointer is still good. It is no longer the
    // instance, and destroying it leaves the instance null.
    runtime.DestroyImmediate(app->Object());
    EXPECT_EQ(AppContainer::Instance(), nullptr);
}

TEST_F(MonoContainerTest, SceneContainerWhoseParentWasDestroyedSeesNoParent) {
    runtime.BeginBuild();
    scene::SceneObject& appObject = runtime.CreateObject("app");
    auto& appContainer = appObject.AddComponent<AppContainer>();
    auto& installer = appObject.AddComponent<WalletsInstaller>();
    appContainer.MonoInstallers().push_back(&installer);
    auto& sceneContainer = runtime.CreateObject("scene").AddComponent<SceneContainer>();
    runtime.EndBuild();
    // Removes the parent at once, without a frame, after the scene container has already linked to
    // it.
    runtime.DestroyImmediate(appObject);
    Wallets* found = nullptr;
    // The link to the destroyed parent must count as empty. The lookup then ends in the scene
    // container, which binds no Wallets.
    EXPECT_FALSE(sceneContainer.SafeGetComponent(found));
    EXPECT_THROW(sceneContainer.Component<Wallets>(), InjectorException);
}

TEST_F(MonoContainerTest, EmptyInstallerEntryIsLoggedAndSkipped) {
    LogCapture log;
    runtime.BeginBuild();
    auto& container = runtime.CreateObject("c").AddComponent<MonoContainer>();
    // An empty entry is treated more mildly than one of the wrong type: it is logged by list and
    // index, and the install goes on.
    container.MonoInstallers().push_back(nullptr);
    runtime.EndBuild();
    EXPECT_TRUE(container.Installed());
    EXPECT_TRUE(log.Contains("_monoInstallers[0] is empty"));
}

// Neither this type nor the next registers itself, so a generic installer has to bind them.
struct Listed : scene::Behaviour {};
struct ListedAsset : serial::StoredAsset {};

TEST_F(MonoContainerTest, GenericInstallersBindUnderTheObjectsOwnType) {
    ListedAsset asset;
    // Has an IComponent side, so the installer calls its Register and does not bind it under its
    // type.
    AssetComponent registering;
    SOInstaller soInstaller;
    // One list holds objects of different types through a common base, so the binding type must
    // come from the object itself.
    soInstaller._components = {&asset, &registering};
    runtime.BeginBuild();
    scene::SceneObject& o = runtime.CreateObject("c");
    auto& container = o.AddComponent<MonoContainer>();
    auto& monoInstaller = o.AddComponent<MonoInstaller>();
    auto& listed = o.AddComponent<Listed>();
    monoInstaller._monoBehaviours.push_back(&listed);
    container.MonoInstallers().push_back(&monoInstaller);
    container.SOInstallers().push_back(&soInstaller);
    runtime.EndBuild();
    EXPECT_EQ(container.Component<Listed>(), &listed);
    EXPECT_EQ(container.Component<ListedAsset>(), &asset);
    EXPECT_EQ(g_steps, (std::vector<std::string>{"asset component"}));
    // Its Register ran, as the step shows, but binds nothing, and the installer adds no binding of
    // its own.
    EXPECT_THROW(container.Component<AssetComponent>(), InjectorException);
}

// A plain behaviour with an injected field, reached only through the generic installer.
struct WalletsView : scene::Behaviour {
    static void InjectFields(FieldList<WalletsView> f) { f.Field(&WalletsView::_wallets); }
    Wallets* _wallets = nullptr;
};
// The same case for a stored asset, which reaches the container through SOInstaller.
struct WalletsAsset : serial::StoredAsset {
    static void InjectFields(FieldList<WalletsAsset> f) { f.Field(&WalletsAsset::_wallets); }
    Wallets* _wallets = nullptr;
};

TEST_F(MonoContainerTest, GenericInstallersInjectTheFieldsOfWhatTheyBind) {
    WalletsAsset asset;
    SOInstaller soInstaller;
    soInstaller._components = {&asset};
    runtime.BeginBuild();
    scene::SceneObject& o = runtime.CreateObject("c");
    auto& container = o.AddComponent<MonoContainer>();
    auto& walletsInstaller = o.AddComponent<WalletsInstaller>();
    auto& monoInstaller = o.AddComponent<MonoInstaller>();
    auto& view = o.AddComponent<WalletsView>();
    monoInstaller._monoBehaviours.push_back(&view);
    // Stands before the generic installer in the list, so Wallets is already bound when that one
    // runs.
    container.MonoInstallers().push_back(&walletsInstaller);
    container.MonoInstallers().push_back(&monoInstaller);
    container.SOInstallers().push_back(&soInstaller);
    runtime.EndBuild();
    EXPECT_EQ(container.Component<WalletsView>(), &view);
    // The view is in no component list and has no Register, so the generic installer must have
    // brought about the injection. The asset below shows the same for SOInstaller.
    EXPECT_EQ(view._wallets, &walletsInstaller.Value);
    EXPECT_EQ(asset._wallets, &walletsInstaller.Value);
}

} // namespace wh::app::test
