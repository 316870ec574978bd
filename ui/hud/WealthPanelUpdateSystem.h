// Keeps the wealth panel on the player's wealth level and the progress inside it while the run is played,
// and keeps the label canvas above the player hidden meanwhile.
#pragma once

#include "engine/ecs/Ecs.h"
#include "flow/States.h"
#include "game/core/GameConfig.h"
#include "game/core/LevelDataHolder.h"
#include "game/core/SharedComponents.h"
#include "ui/hud/HudViewRefs.h"

#include <cstdint>

namespace wh::hud {

class WealthPanelUpdateSystem : public ecs::IRunSystem {
public:
    void Inject(ecs::Injector& in) override {
        in(_gameplayState)(_wealthPanelView)(_players)(_levelDataHolder)(_gameConfig);
    }
    void Run() override;
    std::string Name() const override { return "WealthPanelUpdateSystem"; }

    // The progress, 0 to 1, inside the wealth level that `money` of the level's money gives; -1 when the
    // share is undefined (no money on the level and none held).
    float GetWealthProgress(int32_t money) const;

private:
    ecs::Filter<ecs::Inc<flow::GamePlayState>> _gameplayState;
    ecs::Filter<ecs::Inc<WealthLevelPanelViewRef>> _wealthPanelView;
    ecs::Filter<ecs::Inc<game::PlayerView>> _players;
    game::LevelDataHolder* _levelDataHolder = nullptr;
    game::GameConfig* _gameConfig = nullptr;
};

} // namespace wh::hud
