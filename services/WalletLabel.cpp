/*
 * Turns a wallet's amount into digits in a stack buffer and copies them into the label.
 */
#include "services/WalletLabel.h"

#include "services/WalletsFacade.h"

#include <charconv>

namespace wh::services {

std::string_view FormatWalletAmount(int32_t amount, WalletAmountBuffer& buffer) {
    // to_chars writes no terminating null, so the length comes from written.ptr: -45 gives a view
    // of 3 characters.
    const std::to_chars_result written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), amount);
    return {buffer.data(), static_cast<size_t>(written.ptr - buffer.data())};
}

void ShowWalletAmount(const WalletsFacade& wallets, WalletType wallet, ui::TextLabel& text) {
    WalletAmountBuffer buffer;
    text.Text.assign(FormatWalletAmount(wallets.Get(wallet).Amount(), buffer));
}

} // namespace wh::services
