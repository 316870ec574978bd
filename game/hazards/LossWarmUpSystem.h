// Readies a knock-out's components in the run a level has spawned, so that the first loss of the process
// allocates nothing in play: the player takes every component a crash puts on it and gives them back at
// once, and the filters the knock-out's systems read over them are settled in between and after, so the
// pools have their pages and the filters their lists. No other system sees the components: they come and
// go inside this run, and filters list entities by index, so their order is as it was.
#pragma once

#include "engine/ecs/Ecs.h"
#include "game/core/EntityComponents.h"
#include "game/core/RunComponents.h"
#include "game/core/SharedComponents.h"
#include "levels/LevelComponents.h"

namespace wh::game::hazards {

class LossWarmUpSystem : public ecs::IRunSystem {
public:
    void Inject(ecs::Injector& in) override {
        in(_levelSpawned)(_players)(_knockedOut)(_delayed)(_losers)(_stunned);
    }
    void Run() override;
    std::string Name() const override { return "LossWarmUpSystem"; }

private:
    void SettleLossFilters();

    ecs::Filter<ecs::Inc<levels::LevelSpawnedSignal>> _levelSpawned;
    ecs::Filter<ecs::Inc<PlayerView, RagdollComponent>> _players;
    // The filters of the knock-out's systems (car damage, ragdoll switch, stun effect, the fail tracker and
    // everything that stops for a loser), shared with them.
    ecs::Filter<ecs::Inc<PlayerView, CrashDamageSignal, RagdollComponent>> _knockedOut;
    ecs::Filter<ecs::Inc<RagdollComponent, DelayRagdollEnable>> _delayed;
    ecs::Filter<ecs::Inc<Loser>> _losers;
    ecs::Filter<ecs::Inc<StunEffectSignal>> _stunned;
};

} // namespace wh::game::hazards
