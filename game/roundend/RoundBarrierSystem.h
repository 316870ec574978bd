// The wealth check at a barrier. Entering RoundBarrierState with a wealth level of 1 or more opens every
// barrier of the level, switches the money counter to the diamonds and returns to play (an entry no entry
// handler sees, which leaves the barrier state beside the new play state); a lower level stops every
// walker at the barrier. While a barrier state stands, a wealth level of 0 or below makes the player a
// Loser, and the fail tracker fails the round after its delay.
#pragma once

#include "engine/ecs/Ecs.h"
#include "flow/States.h"
#include "game/core/EntityComponents.h"
#include "game/core/GameConfig.h"
#include "game/core/GameStates.h"
#include "game/core/GirlComponents.h"
#include "game/core/LevelDataHolder.h"
#include "game/core/SharedComponents.h"
#include "game/roundend/BarrierViewComponent.h"
#include "ui/hud/HudViewRefs.h"

namespace wh::game::roundend {

class RoundBarrierSystem : public ecs::IRunSystem {
public:
    void Inject(ecs::Injector& in) override {
        in(_stateEnterSignal)(_barrierState)(_failedState)(_splineFollowers)(_moneyCounter)(_girlFollowers)(_barrier)(_player)(_levelDataHolder)(_gameConfig)(_world);
    }
    void Run() override;
    std::string Name() const override { return "RoundBarrierSystem"; }

private:
    int32_t WealthLevel() const;

    ecs::Filter<ecs::Inc<RoundBarrierState, flow::StateEnter>> _stateEnterSignal;
    ecs::Filter<ecs::Inc<RoundBarrierState>, ecs::Exc<flow::StateEnter>> _barrierState;
    ecs::Filter<ecs::Inc<flow::RoundFailedState>> _failedState;
    ecs::Filter<ecs::Inc<SplineFollowerRef>> _splineFollowers;
    ecs::Filter<ecs::Inc<hud::MoneyCounterViewRef>> _moneyCounter;
    ecs::Filter<ecs::Inc<Girl, FollowingTag>> _girlFollowers;
    ecs::Filter<ecs::Inc<BarrierView>> _barrier;
    ecs::Filter<ecs::Inc<PlayerView>> _player;
    LevelDataHolder* _levelDataHolder = nullptr;
    GameConfig* _gameConfig = nullptr;
    ecs::World* _world = nullptr;
};

} // namespace wh::game::roundend
