#include "game/hazards/LossWarmUpSystem.h"

namespace wh::game::hazards {

namespace {
// An iteration brings a filter's list up to date (a count may not: a single-type filter's count is its
// pool's).
template <class F> void Settle(const F& filter) {
    for (int i : filter) static_cast<void>(i);
}
} // namespace

void LossWarmUpSystem::SettleLossFilters() {
    Settle(_knockedOut);
    Settle(_delayed);
    Settle(_losers);
    Settle(_stunned);
}

void LossWarmUpSystem::Run() {
    if (_levelSpawned.IsEmpty()) return;
    // By index, not range-for: an iterated filter would hold its changes back, and none of these
    // components changes who is in _players.
    for (int i = 0; i < _players.Count(); ++i) {
        const ecs::Entity player = _players.GetEntity(i);
        // A player that is already knocked out keeps what it has.
        if (player.Has<CrashDamageSignal>() || player.Has<DelayRagdollEnable>() || player.Has<Loser>() ||
            player.Has<StunEffectSignal>())
            continue;
        player.Get<CrashDamageSignal>();
        player.Get<DelayRagdollEnable>();
        player.Get<Loser>();
        player.Get<StunEffectSignal>();
        SettleLossFilters();
        player.Del<CrashDamageSignal>();
        player.Del<DelayRagdollEnable>();
        player.Del<Loser>();
        player.Del<StunEffectSignal>();
        SettleLossFilters();
    }
}

} // namespace wh::game::hazards
