/*
 * Checks how a wallet's amount becomes label text. The formatter is tried on its own with the
 * extreme values, then through ShowWalletAmount, which picks the wallet by type and writes its
 * amount into a label.
 */
#include "services/WalletLabel.h"
#include "engine/prefs/Prefs.h"
#include "services/WalletsFacade.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace wh::services {
namespace {

TEST(WalletLabel, AmountIsPlainDecimalDigitsWithALeadingMinus) {
    struct Case {
        int32_t Amount;
        std::string Text;
    };
    // The smallest value is the delicate one: its magnitude 2147483648 does not fit into int32_t,
    // so simply negating it would overflow.
    const std::vector<Case> cases{{0, "0"},
                                  {7, "7"},
                                  {1234567, "1234567"},
                                  {-42, "-42"},
                                  {std::numeric_limits<int32_t>::max(), "2147483647"},
                                  {std::numeric_limits<int32_t>::min(), "-2147483648"}};
    for (const Case& c : cases) {
        // Supplied by the caller and kept alive until the returned text has been compared.
        WalletAmountBuffer buffer;
        EXPECT_EQ(FormatWalletAmount(c.Amount, buffer), c.Text);
    }
}

TEST(WalletLabel, ShowsTheAmountOfItsOwnWallet) {
    prefs::MemoryStore store;
    prefs::Prefs::SetStore(store);
    WalletsFacade wallets(3);
    wallets.Player().SetAmount(-15);
    wallets.OfflineEarnings().SetAmount(900);
    ui::TextLabel player;
    ui::TextLabel offline;
    // Shows that the label's text is replaced and not extended.
    player.Text = "old text";
    ShowWalletAmount(wallets, WalletType::Player, player);
    ShowWalletAmount(wallets, WalletType::OfflineEarnings, offline);
    EXPECT_EQ(player.Text, "-15");
    EXPECT_EQ(offline.Text, "900");
    prefs::Prefs::ResetStore();
}

} // namespace
} // namespace wh::services
