// The pedestals' money throwing. Every run, in every state, each pedestal's column and label follow its
// price. During play a player standing in a pedestal's trigger (ThrowingMoney, no Cooldown) throws one
// portion of money per cooldown; the pass after the price reached 0 completes the pedestal: its trigger
// and blocker go, and its girl joins the crowd, sides alternating right, left, ... from
// the system's creation on.
#pragma once

#include "engine/ecs/Ecs.h"
#include "flow/States.h"
#include "game/core/EntityComponents.h"
#include "game/core/GameConfig.h"
#include "game/core/LevelDataHolder.h"
#include "game/core/PedestalComponents.h"
#include "game/core/RunComponents.h"
#include "game/core/SharedComponents.h"
#include "game/core/ViewComponents.h"
#include "game/run/PedestalComponent.h"

namespace wh::game::run {

class PedestalSystem : public ecs::IRunSystem {
public:
    static constexpr float HeightTweenSeconds = 0.033f;
    static constexpr float LabelCountSeconds = 0.033f;

    void Inject(ecs::Injector& in) override {
        in(_pedestals)(_throwers)(_walkers)(_play)(_crowds)(_players)(_config)(_holder)(_world);
    }
    void Run() override;
    std::string Name() const override { return "PedestalSystem"; }

    void SetPedestalHeight(PedestalComponent& pedestal) const;
    // The girls that joined through this system; decides the next girl's side.
    int32_t JoinedSoFar() const { return _leftCounter; }

private:
    void Complete(ecs::Entity thrower, PedestalComponent& pedestal);
    void Pay(ecs::Entity thrower, ecs::Entity pedestalEntity, PedestalComponent& pedestal, int32_t amount);

    ecs::Filter<ecs::Inc<PedestalComponent>> _pedestals;
    ecs::Filter<ecs::Inc<ThrowingMoney, UnityView>, ecs::Exc<Cooldown>> _throwers;
    ecs::Filter<ecs::Inc<SplineFollowerRef>> _walkers;
    ecs::Filter<ecs::Inc<flow::GamePlayState>> _play;
    ecs::Filter<ecs::Inc<GirlsCrowd>> _crowds;
    ecs::Filter<ecs::Inc<PlayerView>> _players;
    GameConfig* _config = nullptr;
    LevelDataHolder* _holder = nullptr;
    ecs::World* _world = nullptr;

    // Not reset between levels: a level's first girl goes to the side the previous levels left it.
    int32_t _leftCounter = 0;
};

} // namespace wh::game::run
