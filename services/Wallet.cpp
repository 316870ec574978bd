/*
 * Routes each change of the amount through SetAmount, which updates the field, signals the bound
 * world and then writes to the preferences. Load sets the field directly, so reading a stored
 * amount raises no signal.
 */
#include "services/Wallet.h"

#include "engine/core/OwnerRegistry.h"
#include "engine/prefs/Prefs.h"
#include "services/CurrencyChangedSignal.h"
#include "services/WrappingAdd.h"

namespace wh::services {

Wallet::Wallet(int32_t id) : _id(id), _saveKey(std::string(WALLET_SAVE_KEY) + std::to_string(id)) {}

Wallet::Wallet(ecs::World& world, int32_t id) : Wallet(id) {
    SetWorld(world);
}

ecs::World* Wallet::BoundWorld() const {
    return _worldSerial == 0 ? nullptr : OwnerRegistry::Find<ecs::World>(_worldSerial);
}

void Wallet::SetAmount(int32_t value) {
    _amount = value;
    if (ecs::World* world = BoundWorld()) world->Get<CurrencyChangedSignal>(world->NewEntity());
    Save();
}

void Wallet::Save() {
    prefs::Prefs::SetInt(_saveKey, _amount);
    prefs::Prefs::Save();
}

void Wallet::Load() {
    _amount = prefs::Prefs::GetInt(_saveKey, 0);
}

void Wallet::TransitAll(Wallet& target) {
    if (&target == this) return; // a move onto itself would double the amount, then clear it
    // With 30 here and 50 in the target, the target is saved at 80 before this wallet drops to 0.
    target.SetAmount(WrappingAdd(target.Amount(), _amount));
    SetAmount(0);
}

} // namespace wh::services
