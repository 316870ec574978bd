/*
 * Runs three HUD systems against a live world: the money and diamonds counter, the wealth panel
 * and the wallet labels. Each fixture builds its component by hand, starts a pipeline with just
 * the system under test, then calls Init on a fresh entity. The tests change the shared level data
 * or a wallet, run frames, and read label texts, slider values and active flags back. Game states
 * are entities made with Enter, so a test switches a state on by adding one.
 */
#include "flow/States.h"
#include "game/core/SharedComponents.h"
#include "services/CurrencyChangedSignal.h"
#include "services/WalletsFacade.h"
#include "tests/ui/hud/HudTestSupport.h"
#include "ui/ScreenComponents.h"
#include "ui/hud/HudViewRefs.h"
#include "ui/hud/MoneyCounter.h"
#include "ui/hud/MoneyCounterUpdateSystem.h"
#include "ui/hud/WalletUI.h"
#include "ui/hud/WalletUISystem.h"
#include "ui/hud/WealthLevelPanel.h"
#include "ui/hud/WealthPanelUpdateSystem.h"

#include <cmath>

namespace wh::hud::test {
namespace {

class MoneyCounterUpdateTest : public HudFixture {
protected:
    // Must be called once, before any Frame. The starting diamonds are stored first, so the first
    // frame finds them in place.
    void Start(int32_t diamonds) {
        holder.SetDiamonds(diamonds);
        auto& object = runtime.CreateObject("Counter");
        counter = &object.AddComponent<MoneyCounter>();
        money = &Label("Money", &object);
        diamondsText = &Label("Diamonds", &object);
        counter->TextMoney = money;
        counter->TextDiamonds = diamondsText;
        StartSystem<MoneyCounterUpdateSystem>();
        counter->Init(*world, world->NewEntity()); // the screen is set up after the pipelines start
    }
    // Frames until the diamonds label shows `value`; the seconds it took, or -1.
    float SecondsUntilDiamonds(const std::string& value) {
        // Gives up after 120 frames, two seconds at the default delta, so a value that never
        // appears gives -1 and fails the caller's check instead of hanging. The frame comes before
        // the comparison, so the shortest answer is one frame.
        for (int i = 1; i <= 120; ++i) {
            Frame();
            if (diamondsText->Text == value) return static_cast<float>(i) * FrameDelta;
        }
        return -1;
    }

    MoneyCounter* counter = nullptr;
    ui::TextLabel* money = nullptr;
    ui::TextLabel* diamondsText = nullptr;
};

TEST_F(MoneyCounterUpdateTest, DiamondsCountUpOneAtATimeSlowingTowardsTheEnd) {
    Start(10);
    Frame();
    EXPECT_EQ(diamondsText->Text, "10") << "the first frame writes";
    holder.SetDiamonds(13);
    // Each call starts where the last one stopped, so these are times per step, not totals. They
    // fit one second divided by the diamonds still to count, held to half a second: 3 left gives
    // 1/3 s, 2 left gives 1/2 s, and 1 left gives 1/2 s instead of 1 s.
    EXPECT_NEAR(SecondsUntilDiamonds("11"), 1.0f / 3, 0.05f);
    EXPECT_NEAR(SecondsUntilDiamonds("12"), 0.5f, 0.05f);
    EXPECT_NEAR(SecondsUntilDiamonds("13"), 0.5f, 0.05f);
    holder.SetDiamonds(14);
    EXPECT_NEAR(SecondsUntilDiamonds("14"), 0.5f, 0.05f) << "one more takes half a second";
}

TEST_F(MoneyCounterUpdateTest, ADroppedTotalKeepsTheHigherCountUntilTheNextLevelResetsIt) {
    Start(10);
    Frame();
    holder.SetDiamonds(4);
    // Sixty frames are one second, twice the longest step, so a count downwards would have shown
    // by now.
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_EQ(diamondsText->Text, "10");
    const ecs::Entity next = Enter<flow::NextLevelState>();
    Frame();
    EXPECT_EQ(diamondsText->Text, "4");
    // The state has to go before counting is tested again, since its presence is what reset the
    // label to 4.
    world->Destroy(next);
    holder.SetDiamonds(5);
    // The -1 of a label that never arrives fails this check too, so it proves both that 5 appears
    // and that it takes a step's time.
    EXPECT_GT(SecondsUntilDiamonds("5"), 0.4f) << "counted from the reset value";
}

TEST_F(MoneyCounterUpdateTest, MoneyIsWrittenOnlyWhenItChangesAndNotWhileANextLevelWaits) {
    Start(0);
    holder.CurrentHealth = 120;
    Frame();
    EXPECT_EQ(money->Text, "120$");
    // A marker put straight into the label: a needless write would replace it with "120$".
    money->Text = "scribbled";
    Frame();
    EXPECT_EQ(money->Text, "scribbled") << "an unchanged value is not rewritten";
    holder.CurrentHealth = 130;
    Frame();
    EXPECT_EQ(money->Text, "130$");

    // Switched on first, so that finding it inactive below is the system's doing and not how it
    // started.
    diamondsText->Object().SetActive(true);
    Enter<flow::NextLevelState>();
    holder.CurrentHealth = 5;
    Frame();
    EXPECT_EQ(money->Text, "130$");
    EXPECT_TRUE(money->Object().ActiveSelf());
    EXPECT_FALSE(diamondsText->Object().ActiveSelf()) << "the next level shows the money";
}

class WealthPanelUpdateTest : public HudFixture {
protected:
    // The four limits are shares of HealthOnLevel in rising order. They cut the range into five
    // levels, matching the five names by index: with 100 on the level, 50 is a share of 0.5,
    // between 0.45 and 0.6, so level 2, "Modest".
    WealthPanelUpdateTest() {
        config.DisabledCarriagePercent = 0.3f;
        config.CrutchesPercent = 0.45f;
        config.LamePercent = 0.6f;
        config.HospitalGownPercent = 0.8f;
        auto& object = runtime.CreateObject("Panel");
        panel = &object.AddComponent<WealthLevelPanel>();
        panel->MainGameObject = &object;
        name = &Label("Name", &object);
        panel->Text = name;
        panel->Slider = &runtime.CreateObject("Bar", &object).AddComponent<ui::Slider>();
        panel->WealthLevelNames = {"Broke", "Poor", "Modest", "Rich", "Tycoon"};
        system = &StartSystem<WealthPanelUpdateSystem>();
        panel->Init(*world, world->NewEntity());
    }

    WealthLevelPanel* panel = nullptr;
    ui::TextLabel* name = nullptr;
    WealthPanelUpdateSystem* system = nullptr;
};

TEST_F(WealthPanelUpdateTest, ProgressIsTheShareInsideTheCurrentLevel) {
    holder.HealthOnLevel = 100;
    struct Case {
        int32_t Money;
        float Progress;
    };
    // Progress is the distance from the level's lower limit over its width: 40 gives (0.4 - 0.3) /
    // 0.15 = 2/3. A share on a limit belongs to the level above, so 30 gives 0. The last level has
    // no upper end and reads as 1.
    for (const Case& c : {Case{0, 0}, Case{15, 0.5f}, Case{30, 0}, Case{40, 2.0f / 3}, Case{50, 1.0f / 3},
                          Case{70, 0.5f}, Case{80, 1}, Case{500, 1}})
        EXPECT_NEAR(system->GetWealthProgress(c.Money), c.Progress, 1e-4f) << c.Money;
    holder.HealthOnLevel = 0;
    EXPECT_EQ(system->GetWealthProgress(0), -1) << "no share: undefined";
    EXPECT_EQ(system->GetWealthProgress(5), 1) << "an infinite share";
}

TEST_F(WealthPanelUpdateTest, ThePanelFollowsOnlyDuringPlayAndKeepsItsLookForNoLevel) {
    holder.HealthOnLevel = 100;
    holder.CurrentHealth = 50;
    auto& canvas = runtime.CreateObject("PlayerCanvas");
    world->Get<game::PlayerView>(world->NewEntity()).PlayerCanvas = &canvas;
    Frame();
    EXPECT_EQ(panel->ShownLevel(), -1) << "nothing outside play";
    EXPECT_TRUE(canvas.ActiveSelf());

    Enter<flow::GamePlayState>();
    Frame();
    EXPECT_EQ(panel->ShownLevel(), 2);
    EXPECT_EQ(name->Text, "Modest");
    EXPECT_NEAR(panel->Slider.Get()->Value(), 1.0f / 3, 1e-4f);
    EXPECT_FALSE(canvas.ActiveSelf()) << "the player's own canvas hides during play";

    // An undefined share (-1) names no level: the panel keeps what it showed.
    holder.HealthOnLevel = 0;
    holder.CurrentHealth = 0;
    // Switched off by hand, so the check after the frame shows that the system does not switch the
    // panel back on when there is no level to show.
    panel->SetActive(false);
    Frame();
    EXPECT_EQ(panel->ShownLevel(), 2);
    EXPECT_EQ(name->Text, "Modest");
    EXPECT_FALSE(panel->MainGameObject.Get()->ActiveSelf());
}

class WalletUISystemTest : public HudFixture {
protected:
    WalletUISystemTest() : wallets(3, *world) {
        // Each pair holds the address of a fixture member, so the loop can store the label it
        // creates for that wallet.
        for (auto [wallet, label] : {std::pair{services::WalletType::Player, &player},
                                     std::pair{services::WalletType::RoundReward, &reward}}) {
            auto& object = runtime.CreateObject("Wallet");
            WalletUI& ui = object.AddComponent<WalletUI>();
            ui.Wallet = wallet;
            *label = &object.AddComponent<ui::TextLabel>();
            ui.Text = *label;
            ui.Init(*world, world->NewEntity());
        }
        // Built here and not with StartSystem, which does not inject the wallets this system
        // reads.
        pipeline = std::make_unique<ecs::Systems>(*world);
        pipeline->Add<WalletUISystem>();
        pipeline->Inject<services::WalletsFacade>(wallets);
        pipeline->Init();
    }
    void Run() {
        pipeline->Run();
        // Signals and refresh requests last one run. If they stayed, the next Run would refresh
        // again and the "stale" marker below could not survive.
        world->DelAll<services::CurrencyChangedSignal>();
        world->DelAll<uicore::UIUpdate>();
    }

    services::WalletsFacade wallets;
    ui::TextLabel* player = nullptr;
    ui::TextLabel* reward = nullptr;
};

TEST_F(WalletUISystemTest, LabelsRefreshTogetherOnAChangeOrARequestedRefreshOnly) {
    Run();
    EXPECT_EQ(player->Text, "") << "nothing changed, nothing asked";
    wallets.RoundReward().SetAmount(-25); // creates the change tag
    Run();
    // Only the reward wallet changed, yet the player's label is filled as well: one signal
    // refreshes both.
    EXPECT_EQ(player->Text, "0");
    EXPECT_EQ(reward->Text, "-25");
    player->Text = "stale";
    Run();
    EXPECT_EQ(player->Text, "stale");
    Enter<uicore::UIUpdate>();
    Run();
    EXPECT_EQ(player->Text, "0");
}

} // namespace
} // namespace wh::hud::test
