// Shows the player model of the wealth level its money gives, every frame in every state: an effect and
// "Upgrade" when the level rises above 0, "degarde" when it falls, crutches at level 1 only, and the level
// as "StageBlend" (a quarter per level). A money share that gives no level keeps the appearance shown.
#pragma once

#include "engine/ecs/Ecs.h"
#include "game/core/GameConfig.h"
#include "game/core/LevelDataHolder.h"
#include "game/core/SharedComponents.h"

#include <cstdint>

namespace wh::game::run {

class AppearanceChangeSystem : public ecs::IRunSystem {
public:
    AppearanceChangeSystem();

    void Inject(ecs::Injector& in) override { in(_players)(_levelDataHolder)(_gameConfig); }
    void Run() override;
    std::string Name() const override { return "AppearanceChangeSystem"; }

private:
    void Apply(PlayerView& view, int32_t level);
    void WarnOnce(ecs::Entity player, int32_t level, const PlayerView& view);

    ecs::Filter<ecs::Inc<PlayerView>> _players;
    LevelDataHolder* _levelDataHolder = nullptr;
    GameConfig* _gameConfig = nullptr;
    uint32_t _upgradeHash, _degradeHash, _stageBlendHash;
    // The player last warned about: each level's player is a new entity, so bad data is logged once a level.
    ecs::Entity _warnedPlayer;
};

} // namespace wh::game::run
