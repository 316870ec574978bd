// Entering RoundCompletedState: the completed screen, the round's reward paid to the player, and the level
// number advanced and saved at once, so no result button is needed for the progress to last.
#pragma once

#include "engine/ecs/Ecs.h"
#include "flow/States.h"
#include "services/WalletsFacade.h"

namespace wh::flow {

class OnRoundCompletedEnter : public ecs::IRunSystem {
public:
    void Inject(ecs::Injector& in) override { in(_signal)(_world)(_wallets); }
    void Run() override;
    std::string Name() const override { return "OnRoundCompletedEnter"; }

private:
    ecs::Filter<ecs::Inc<RoundCompletedState, StateEnter>> _signal;
    ecs::World* _world = nullptr;
    services::WalletsFacade* _wallets = nullptr;
};

} // namespace wh::flow
