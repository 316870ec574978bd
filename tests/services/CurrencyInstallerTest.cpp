// The wallets through the shipped init scene: its application container installs them, and a second
// start-up of the application (a fresh engine over the same preferences) reads what the first saved.
#include "services/CurrencyInstaller.h"
#include "app/MonoContainer.h"
#include "app/RegisterTypes.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Modules.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/SceneManager.h"
#include "services/RegisterTypes.h"
#include "services/WalletsFacade.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace wh::services {
namespace {

class CurrencyInstallerTest : public ::testing::Test {
protected:
    // The store belongs to the fixture, not to an engine, so saved amounts survive a restart
    // within a test, and each test starts with an empty one.
    void SetUp() override { prefs::Prefs::SetStore(store); }
    // The engine goes first, so anything it does with preferences while shutting down still
    // reaches this store. The store is then detached before the fixture destroys it.
    void TearDown() override {
        engine.reset();
        prefs::Prefs::ResetStore();
    }

    // A start-up of the application: a fresh engine with the init scene (build index 0) loaded.
    WalletsFacade& StartApplication() {
        // Without this reset, make_unique would build the new engine while the old one still
        // exists. Treat a facade returned by an earlier call as gone from here on.
        engine.reset();
        engine = std::make_unique<Engine>();
        platform::ModuleSetup setup;
        setup.AssetRoot = std::string(WH_SOURCE_DIR) + "/assets";
        platform::InstallModules(*engine, setup);
        // This registry is global and outlives the engine, so a test with several start-ups
        // registers the same types repeatedly, and registration has to accept that.
        serial::Registry& types = serial::Registry::Global();
        platform::RegisterEngineTypes(types);
        app::RegisterTypes(types);
        RegisterTypes(types);
        EXPECT_TRUE(Engine::CurrentService<scene::SceneManager>().LoadSceneNow(0));
        // ASSERT macros need a function returning void, and this one returns a reference, so the
        // pointers are checked with WH_ASSERT instead.
        app::AppContainer* container = app::AppContainer::Instance();
        WH_ASSERT(container != nullptr, "the init scene holds the application container");
        WalletsFacade* wallets = nullptr;
        EXPECT_TRUE(container->SafeGetComponent(wallets));
        WH_ASSERT(wallets != nullptr, "the init scene installs the wallets");
        return *wallets;
    }

    prefs::MemoryStore store;
    std::unique_ptr<Engine> engine;
};

TEST_F(CurrencyInstallerTest, InitSceneInstallsThreeUnboundWalletsAndARestartKeepsOnlyThePlayers) {
    WalletsFacade& first = StartApplication();
    ASSERT_EQ(first.Wallets().size(), 3u);
    for (const Wallet& w : first.Wallets()) {
        EXPECT_EQ(w.Amount(), 0) << w.ID();
        EXPECT_EQ(w.BoundWorld(), nullptr) << w.ID();
    }
    first.Player().SetAmount(500);
    first.AddRoundReward(40);
    first.OfflineEarnings().SetAmount(250);

    WalletsFacade& second = StartApplication();
    EXPECT_EQ(second.Player().Amount(), 500);
    EXPECT_EQ(second.RoundReward().Amount(), 0) << "the round's wallets start empty on every start-up";
    EXPECT_EQ(second.OfflineEarnings().Amount(), 0);
    // The two other wallets were saved as well, but their amounts come back only through Load.
    second.Load();
    EXPECT_EQ(second.RoundReward().Amount(), 40);
    EXPECT_EQ(second.OfflineEarnings().Amount(), 250);
    // Moves the 250 into the player's wallet and saves both: the third start-up reads 500 + 250 =
    // 750, and its Load finds no offline earnings left.
    second.ConsumeOfflineEarnings();

    WalletsFacade& third = StartApplication();
    EXPECT_EQ(third.Player().Amount(), 750);
    third.Load();
    EXPECT_EQ(third.OfflineEarnings().Amount(), 0);
}

TEST_F(CurrencyInstallerTest, InstalledFacadeLivesWithTheContainerAndTooFewWalletsAreRaised) {
    struct Case {
        int32_t Configured;
        size_t Made;
        bool Reported;
    };
    // Three wallets is the minimum. 2 and -1 are both raised to 3 with one error logged, while 5
    // is kept as configured.
    const std::vector<Case> cases{{3, 3u, false}, {5, 5u, false}, {2, 3u, true}, {-1, 3u, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Configured);
        std::vector<std::string> errors;
        const int sink = Log::AddSink([&](LogLevel level, std::string_view text) {
            if (level == LogLevel::Error) errors.emplace_back(text);
        });
        // Declared before the container, which holds a raw pointer to it, so it is destroyed after
        // the container.
        CurrencyInstaller installer;
        installer._totalWallets = c.Configured;
        app::Container container(std::vector<app::IInstaller*>{&installer});
        container.Install();
        // The sink captures errors by reference, so it is removed before the ASSERTs below, which
        // could return early and leave it pointing at a dead vector.
        Log::RemoveSink(sink);
        WalletsFacade* wallets = nullptr;
        ASSERT_TRUE(container.SafeGetComponent(wallets));
        ASSERT_NE(wallets, nullptr);
        EXPECT_EQ(wallets->Wallets().size(), c.Made);
        EXPECT_EQ(errors.size(), c.Reported ? 1u : 0u);
    }
}

} // namespace
} // namespace wh::services
