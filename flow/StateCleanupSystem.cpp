#include "flow/StateCleanupSystem.h"

namespace wh::flow {

void StateCleanupSystem::Run() {
    if (_cleanSignal.IsEmpty()) return;
    // Removals are deferred until the loop ends, so the walk sees a stable set.
    for (int i : _prevState) _prevState.GetEntity(i).Destroy();
}

} // namespace wh::flow
