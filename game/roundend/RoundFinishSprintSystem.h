// The finish sprint race. Taps on the sprint button push a normalised speed up, which drains over
// FullDecelerationTime when nobody taps; the player runs between the minimum and maximum speed of its
// wealth grade, the competitors ramp up to their own full speed on a fixed schedule. The first finishers
// fill the pedestal places in order: the player finishing while a place is free completes the round,
// three competitors through first fail it. The decided race then plays a 4-second sequence: fade, the
// winners on the pedestal under the pedestal camera, and the round's end state with its haptic.
#pragma once

#include "app/TimeService.h"
#include "engine/anim/Animator.h"
#include "engine/ecs/Ecs.h"
#include "engine/tween/Tween.h"
#include "flow/States.h"
#include "game/core/GameConfig.h"
#include "game/core/GameStates.h"
#include "game/core/LevelDataHolder.h"
#include "game/core/SharedComponents.h"
#include "game/core/ViewComponents.h"
#include "game/roundend/SprintComponents.h"
#include "ui/hud/HudViewRefs.h"

#include <cstdint>
#include <vector>

namespace wh::game::roundend {

class FinishSprintViewComponent;

class RoundFinishSprintSystem : public ecs::IRunSystem {
public:
    // A race ends as lost once this many competitors are through before the player.
    static constexpr int CompetitorsToLose = 3;

    RoundFinishSprintSystem();
    ~RoundFinishSprintSystem() override;
    void Inject(ecs::Injector& in) override {
        in(_stateSignal)(_buttonSignal)(_finishPanelView)(_competitors)(_players)(_wealthPanelView)(_levelDataHolder)(_gameConfig)(_timeService)(_world);
    }
    void Run() override;
    std::string Name() const override { return "RoundFinishSprintSystem"; }

    // The race's steps, in the order Run and the end sequence call them.
    void DisableFinishPanel();
    void StartWalkAnimations();
    void MovePlayer(float speed, const FinishSprintViewComponent& finish);
    void MoveCompetitors(float sprintTime);
    void CheckPlayerPlace(const FinishSprintViewComponent& finish);
    void CheckFinish(const FinishSprintViewComponent& finish);
    void EndSprint(bool playerWin);
    void FindAllWinners();
    void StopWalkAnimations();
    void FinishPanelFadeIn();
    void PlaceWinnersOnPedestal();
    void FinishPanelFadeOut();
    void CreateRoundEndState();

    float PlayerSpeed() const { return _playerSpeed; }
    bool SprintStarted() const { return _sprintStarted; }
    bool Finished() const { return _finished; }
    bool PlayerWinLastTime() const { return _playerWinLastTime; }
    // Slot i: the object that ends on pedestal place i (empty before anyone finished).
    const std::vector<scene::TransformRef>& Winners() const { return _winners; }

private:
    void ResetRace();
    void CreateWinners(const FinishSprintViewComponent& finish);
    // The winner slot of the next finisher, or -1 when every pedestal place is taken.
    int NextFreeSlot() const;
    void FillSlotWithNearestCompetitor(size_t slot);
    const FinishSprintViewComponent* Finish() const;

    ecs::Filter<ecs::Inc<RoundFinishState>, ecs::Exc<flow::StateEnter>> _stateSignal;
    ecs::Filter<ecs::Inc<SprintButtonClickSignal>> _buttonSignal;
    ecs::Filter<ecs::Inc<hud::FinishSprintPanelViewRef>> _finishPanelView;
    ecs::Filter<ecs::Inc<Competitor, UnityView>> _competitors;
    ecs::Filter<ecs::Inc<PlayerView, UnityView>> _players;
    ecs::Filter<ecs::Inc<hud::WealthLevelPanelViewRef>> _wealthPanelView;
    LevelDataHolder* _levelDataHolder = nullptr;
    GameConfig* _gameConfig = nullptr;
    app::TimeService* _timeService = nullptr;
    ecs::World* _world = nullptr;

    float _playerSpeed = 0;
    bool _sprintStarted = false;
    float _sprintTime = 0;
    bool _finished = false;
    int32_t _lastPlace = 0;
    bool _winnersCreated = false;
    std::vector<scene::TransformRef> _winners;
    bool _playerWinLastTime = false;
    int32_t _playerPlace = 0;
    // The end sequence under way, ended with this system so that no callback outlives it.
    tween::Sequence _endSequence;

    const uint32_t _walk = anim::Animator::Hash("Walk");
    const uint32_t _speed = anim::Animator::Hash("Speed");
    const uint32_t _roundEnded = anim::Animator::Hash("RoundEnded");
};

} // namespace wh::game::roundend
