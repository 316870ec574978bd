/*
 * Builds a fixed row of wallets in which the position equals both the id and the WalletType value,
 * so Get is a plain index. The reward methods go through the wallets' own SetAmount, so each step
 * is signalled and saved. Paying out a round takes two calls, TransitRewardToPlayer and then
 * ClearReward.
 */
#include "services/WalletsFacade.h"

#include "engine/core/Assert.h"
#include "services/WrappingAdd.h"

namespace wh::services {

namespace {
// The round's wallets begin every application run empty.
bool LoadedAtConstruction(int32_t id) {
    return id != static_cast<int32_t>(WalletType::RoundReward) &&
           id != static_cast<int32_t>(WalletType::OfflineEarnings);
}
} // namespace

WalletsFacade::WalletsFacade(int32_t amount) : WalletsFacade(amount, nullptr) {}

WalletsFacade::WalletsFacade(int32_t amount, ecs::World& world) : WalletsFacade(amount, &world) {}

WalletsFacade::WalletsFacade(int32_t amount, ecs::World* world) {
    WH_ASSERT(amount >= NamedWallets, "a wallets facade needs at least the three named wallets");
    _wallets.reserve(static_cast<size_t>(amount));
    for (int32_t id = 0; id < amount; ++id) {
        Wallet& wallet = world ? _wallets.emplace_back(*world, id) : _wallets.emplace_back(id);
        // A skipped wallet holds 0 in memory, while its stored amount stays in the preferences
        // until the next change or Save overwrites it.
        if (LoadedAtConstruction(id)) wallet.Load();
    }
}

Wallet& WalletsFacade::Get(WalletType type) {
    const auto index = static_cast<size_t>(type);
    WH_ASSERT(index < _wallets.size(), "wallet type outside the facade's wallets");
    return _wallets[index];
}

const Wallet& WalletsFacade::Get(WalletType type) const {
    const auto index = static_cast<size_t>(type);
    WH_ASSERT(index < _wallets.size(), "wallet type outside the facade's wallets");
    return _wallets[index];
}

void WalletsFacade::BindWorld(ecs::World& world) {
    for (Wallet& wallet : _wallets) wallet.SetWorld(world);
}

void WalletsFacade::Save() {
    for (Wallet& wallet : _wallets) wallet.Save();
}

void WalletsFacade::Load() {
    for (Wallet& wallet : _wallets) wallet.Load();
}

void WalletsFacade::AddRoundReward(int32_t amount) {
    RoundReward().SetAmount(WrappingAdd(amount, RoundReward().Amount()));
}

void WalletsFacade::ConsumeOfflineEarnings() {
    OfflineEarnings().TransitAll(Player());
}

void WalletsFacade::TransitRewardToPlayer() {
    // With 100 and a reward of 25 the player gets 125 and the reward stays 25, so a second call
    // before ClearReward would add it again.
    Player().SetAmount(WrappingAdd(Player().Amount(), RoundReward().Amount()));
}

void WalletsFacade::ClearReward() {
    RoundReward().SetAmount(0);
}

} // namespace wh::services
