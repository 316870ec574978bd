/*
 * Each handler waits for a StateEnter filter to fill, then answers with new entities for other
 * systems to pick up: a state, a level request or a screen request.
 */
#include "flow/StateEntryHandlers.h"

#include "flow/StateFactory.h"
#include "levels/ProgressionInfo.h"
#include "ui/ScreenComponents.h"

namespace wh::flow {
namespace {

void RequestScreen(ecs::World& world, int32_t id) {
    world.Get<uicore::ShowScreenTag>(world.NewEntity()) = {HandlerScreens::MainLayer, id};
}

} // namespace

void OnRestartRoundEnter::Run() {
    if (_signal.IsEmpty()) return;
    StateFactory::CreateState<NextLevelState>(*_world);
    // StateCleanupSystem spares entities that still carry StateEnter, so it would leave this one
    // beside the new state.
    for (int i : _signal) _signal.GetEntity(i).Destroy();
}

void OnNextLevelEnter::Run() {
    // Tested first: the level announces itself at least one run after the entry.
    if (!_levelSpawned.IsEmpty() && !_nextLevel.IsEmpty()) RequestScreen(*_world, HandlerScreens::TapToStart);
    if (_signal.IsEmpty()) return;
    // The number is read at entry, so an advance made on completion is already in it.
    _world->Get<levels::SpawnLevelSignal>(_world->NewEntity()).LevelID =
        levels::ProgressionInfo::CurrentLevel;
    _wallets->ClearReward();
    RequestScreen(*_world, uicore::NoScreenID);
    _world->Get<uicore::UIUpdate>(_world->NewEntity());
}

void OnGamePlayStateEnter::Run() {
    if (!_signal.IsEmpty()) RequestScreen(*_world, HandlerScreens::GamePlay);
}

} // namespace wh::flow
