// Knocks out a player that touched a crash obstacle: marks the run as lost, with the failure haptic pulse.
// The ragdoll and the stun effect follow through the DelayRagdollEnable put on the player with the signal.
#pragma once

#include "engine/ecs/Ecs.h"
#include "game/core/EntityComponents.h"
#include "game/core/RunComponents.h"
#include "game/core/SharedComponents.h"

namespace wh::game::hazards {

class CarDamageSystem : public ecs::IRunSystem {
public:
    void Inject(ecs::Injector& in) override { in(_players); }
    void Run() override;
    std::string Name() const override { return "CarDamageSystem"; }

private:
    // A signal on a player without a ragdoll is never handled and stays.
    ecs::Filter<ecs::Inc<PlayerView, CrashDamageSignal, RagdollComponent>> _players;
};

} // namespace wh::game::hazards
