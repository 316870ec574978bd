// The finish walk: in the run the round-finish state is entered, takes every walker off the road and walks
// the player, by a tween at 2 units a second, to the finish's start line; there the player stops walking
// and the sprint panel shows, so the race can begin with the first tap. A level whose finish cannot hold
// a race is logged with its name and the round fails.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/ecs/Ecs.h"
#include "engine/tween/Tween.h"
#include "flow/States.h"
#include "game/core/EntityComponents.h"
#include "game/core/GameStates.h"
#include "game/core/LevelDataHolder.h"
#include "game/core/SharedComponents.h"
#include "game/core/ViewComponents.h"
#include "levels/LevelComponents.h"
#include "ui/hud/HudViewRefs.h"

#include <vector>

namespace wh::game::roundend {

class RoundFinishEnterSystem : public ecs::IRunSystem {
public:
    ~RoundFinishEnterSystem() override;
    void Inject(ecs::Injector& in) override {
        in(_stateEnterSignal)(_player)(_splineFollowers)(_finishPanelView)(_spawnedLevels)(_levelDataHolder)(_world);
    }
    void Run() override;
    std::string Name() const override { return "RoundFinishEnterSystem"; }

    void PlayerStopWalk();
    void EnableFinishPanel();

private:
    ecs::Filter<ecs::Inc<RoundFinishState, flow::StateEnter>> _stateEnterSignal;
    ecs::Filter<ecs::Inc<PlayerView, UnityView>> _player;
    ecs::Filter<ecs::Inc<SplineFollowerRef>> _splineFollowers;
    ecs::Filter<ecs::Inc<hud::FinishSprintPanelViewRef>> _finishPanelView;
    ecs::Filter<ecs::Inc<levels::AddressableLevelAsset, levels::AssetSpawnedTag>> _spawnedLevels;
    LevelDataHolder* _levelDataHolder = nullptr;
    ecs::World* _world = nullptr;
    const uint32_t _walk = anim::Animator::Hash("Walk");
    // The walks under way, ended with this system so that no callback outlives it.
    std::vector<tween::Sequence> _walks;
};

} // namespace wh::game::roundend
