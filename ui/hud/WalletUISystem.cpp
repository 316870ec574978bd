/*
 * With either trigger present, one pass hands each live view's wallet and label to
 * ShowWalletAmount, skipping views whose object is gone.
 */
#include "ui/hud/WalletUISystem.h"

#include "services/WalletLabel.h"

namespace wh::hud {

void WalletUISystem::Run() {
    if (_signal.IsEmpty() && _uiUpdate.IsEmpty()) return;
    for (int i : _view) {
        WalletUI* view = _view.Get1(i).View.Get();
        if (!view) continue;
        if (ui::TextLabel* text = view->Text.Get())
            services::ShowWalletAmount(*_wallets, view->Wallet, *text);
    }
}

} // namespace wh::hud
