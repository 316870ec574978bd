// What a wallet label on a screen shows: the amount of one wallet as plain decimal digits ("{0}": a
// leading minus sign for negative values, no grouping). The screen extension that carries a label calls
// ShowWalletAmount for each label whenever a wallet changed in the frame (a CurrencyChangedSignal
// exists) or the screens asked for a refresh; all labels are refreshed together.
#pragma once

#include "engine/ui/Graphic.h"
#include "services/WalletType.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace wh::services {

class WalletsFacade;

// Room for the longest amount, "-2147483648".
using WalletAmountBuffer = std::array<char, 12>;

// Writes `amount` into `buffer` and returns the written text.
std::string_view FormatWalletAmount(int32_t amount, WalletAmountBuffer& buffer);

// Sets `text` to the amount of `wallets.Get(wallet)`; `wallet` must be below the number of wallets.
// Allocates nothing once the label's text has room for the digits (a short text's own room suffices).
void ShowWalletAmount(const WalletsFacade& wallets, WalletType wallet, ui::TextLabel& text);

} // namespace wh::services
