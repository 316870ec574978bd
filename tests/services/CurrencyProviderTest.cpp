// The "currency" group in a real startup: a step before it that can change a wallet during the run, and a
// probe after it that sees the injected facade and counts the change tags of each run.
#include "services/CurrencyProvider.h"
#include "app/EcsStartup.h"
#include "app/MonoContainer.h"
#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "services/CurrencyChangedSignal.h"
#include "services/CurrencyInstaller.h"
#include "services/WalletsFacade.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace wh::services {
namespace {

struct WalletProbe : ecs::IRunSystem {
    void Inject(ecs::Injector& in) override { in(_wallets)(_signal); }
    void Run() override {
        Wallets = _wallets;
        SignalsPerRun.push_back(static_cast<int>(_signal.Count()));
        if (ChangeNext) {
            ChangeNext = false;
            _wallets->Player().SetAmount(_wallets->Player().Amount() + 1);
        }
    }
    WalletsFacade* _wallets = nullptr;
    ecs::Filter<ecs::Inc<CurrencyChangedSignal>> _signal;
    WalletsFacade* Wallets = nullptr;
    std::vector<int> SignalsPerRun;
    bool ChangeNext = false;
};

// A provider of one probe, for the places before and after the currency group.
struct ProbeProvider : serial::StoredAsset, app::ISystemsProvider {
    explicit ProbeProvider(std::string name) : Name(std::move(name)) {}
    std::unique_ptr<ecs::Systems> GetSystems(ecs::World& world, ecs::Systems&, ecs::Systems&) override {
        auto group = std::make_unique<ecs::Systems>(world, Name);
        auto probe = std::make_unique<WalletProbe>();
        Probe = probe.get();
        group->Add(std::move(probe));
        return group;
    }
    std::string Name;
    WalletProbe* Probe = nullptr;
};

serial::AnyRef AssetEntry(serial::StoredAsset& a) {
    return serial::AnyRef{&a, {}};
}

class CurrencyProviderTest : public ::testing::Test {
protected:
    void SetUp() override { prefs::Prefs::SetStore(store); }
    void TearDown() override {
        engine.reset();
        prefs::Prefs::ResetStore();
    }

    app::AppContainer& InstallAppContainer() {
        runtime.BeginBuild();
        auto& container = runtime.CreateObject("AppContainer").AddComponent<app::AppContainer>();
        container.SOInstallers().push_back(&installer);
        runtime.EndBuild();
        return container;
    }
    app::EcsStartup& Start() {
        runtime.BeginBuild();
        app::EcsStartup& startup = runtime.CreateObject("ecs").AddComponent<app::EcsStartup>();
        startup._systemProviders = {AssetEntry(before), AssetEntry(provider), AssetEntry(after)};
        runtime.EndBuild();
        return startup;
    }
    void Frame() { engine->Frame(1.0f / 60.0f); }

    prefs::MemoryStore store;
    CurrencyInstaller installer;
    CurrencyProvider provider;
    ProbeProvider before{"Before"};
    ProbeProvider after{"After"};
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    scene::Runtime& runtime = scene::Runtime::Install(*engine);
};

TEST_F(CurrencyProviderTest, ApplicationWalletsAreBoundToTheWorldAndInjectedIntoTheMainPipeline) {
    app::AppContainer& container = InstallAppContainer();
    WalletsFacade* installed = container.Component<WalletsFacade>();
    ASSERT_NE(installed, nullptr);
    installed->Player().SetAmount(5); // before any binding: saved, not announced

    app::EcsStartup& startup = Start();
    EXPECT_EQ(startup.MainLayout(),
              (std::vector<std::string>{"UnityTimeSystem", "Before", "currency", "After", "EndFrame"}));
    EXPECT_EQ(startup.MainSystems()->FindInjectedInTree<WalletsFacade>(), installed);
    EXPECT_EQ(installed->Player().BoundWorld(), startup.GetWorld());
    EXPECT_EQ(installed->OfflineEarnings().BoundWorld(), startup.GetWorld());
    Frame();
    EXPECT_EQ(after.Probe->Wallets, installed);
    EXPECT_EQ(after.Probe->SignalsPerRun, std::vector<int>{0});
}

// A change tag lives for one run: made by a step of the run, it reaches the steps after it in that run;
// made between runs, it reaches every step of the next run. Either way it is gone at the end of the run.
TEST_F(CurrencyProviderTest, ChangeTagIsSeenForOneRun) {
    InstallAppContainer();
    app::EcsStartup& startup = Start();
    ecs::World& world = *startup.GetWorld();

    before.Probe->ChangeNext = true;
    Frame();
    Frame();
    EXPECT_EQ(before.Probe->SignalsPerRun, (std::vector<int>{0, 0}));
    EXPECT_EQ(after.Probe->SignalsPerRun, (std::vector<int>{1, 0}));

    after.Probe->ChangeNext = true; // a change after every reader of the run: nobody sees it
    Frame();
    Frame();
    EXPECT_EQ(before.Probe->SignalsPerRun, (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(after.Probe->SignalsPerRun, (std::vector<int>{1, 0, 0, 0}));

    before.Probe->Wallets->ConsumeOfflineEarnings(); // outside the pipeline: two tags
    Frame();
    Frame();
    EXPECT_EQ(before.Probe->SignalsPerRun, (std::vector<int>{0, 0, 0, 0, 2, 0}));
    EXPECT_EQ(after.Probe->SignalsPerRun, (std::vector<int>{1, 0, 0, 0, 2, 0}));
    EXPECT_EQ(world.CountOf<CurrencyChangedSignal>(), 0u);
    EXPECT_EQ(world.EntityCount(), 0u) << "the tag's entities went with their tags";
    EXPECT_EQ(store.GetInt("c_wallet_0", -1), 2);
}

TEST_F(CurrencyProviderTest, WithoutApplicationContainerItsOwnFacadeSharesThePlayerKey) {
    store.SetInt("c_wallet_0", 77);
    store.SetInt("c_wallet_1", 9);
    ASSERT_EQ(app::AppContainer::Instance(), nullptr);
    app::EcsStartup& startup = Start();
    WalletsFacade* own = startup.MainSystems()->FindInjectedInTree<WalletsFacade>();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->Wallets().size(), 3u);
    EXPECT_EQ(own->Player().Amount(), 77);
    EXPECT_EQ(own->RoundReward().Amount(), 0);
    EXPECT_EQ(own->Player().BoundWorld(), startup.GetWorld()) << "bound from construction";

    before.Probe->ChangeNext = true;
    Frame();
    EXPECT_EQ(after.Probe->Wallets, own);
    EXPECT_EQ(after.Probe->SignalsPerRun, std::vector<int>{1});
    EXPECT_EQ(store.GetInt("c_wallet_0", -1), 78);

    // A later startup (the scene enabled again) asks the provider again and gets a fresh facade, which
    // reads the Player amount the first one saved.
    startup.SetEnabled(false);
    startup.SetEnabled(true);
    WalletsFacade* second = startup.MainSystems()->FindInjectedInTree<WalletsFacade>();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Player().Amount(), 78);
    Frame();
    EXPECT_EQ(after.Probe->Wallets, second);
}

} // namespace
} // namespace wh::services
