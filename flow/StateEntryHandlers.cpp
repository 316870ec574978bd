#include "flow/StateEntryHandlers.h"

#include "flow/StateFactory.h"
#include "levels/ProgressionInfo.h"

namespace wh::flow {

void OnRestartRoundEnter::Run() {
    if (_signal.IsEmpty()) return;
    StateFactory::CreateState<NextLevelState>(*_world);
    for (int i : _signal) _signal.GetEntity(i).Destroy();
}

void OnNextLevelEnter::Run() {
    // The tap-to-start screen request on LevelSpawnedSignal (while in NextLevelState) comes with the
    // screen framework; the reward clearing with the wallets.
    if (_signal.IsEmpty()) return;
    _world->Get<levels::SpawnLevelSignal>(_world->NewEntity()).LevelID =
        levels::ProgressionInfo::CurrentLevel;
}

} // namespace wh::flow
