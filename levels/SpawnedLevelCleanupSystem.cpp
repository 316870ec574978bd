/*
 * Tears the old level down in order: tagged entities, template handles, then unused assets and a
 * collection step with a time budget.
 */
#include "levels/SpawnedLevelCleanupSystem.h"

namespace wh::levels {

void SpawnedLevelCleanupSystem::Run() {
    if (_signal.IsEmpty()) return;
    for (int i : _prevEntities) _prevEntities.GetEntity(i).Destroy();
    for (int i : _prevLevel) {
        // Released first, because the handle sits in a component of the entity destroyed next.
        _prevLevel.Get1(i).Handle.Release();
        _prevLevel.GetEntity(i).Destroy();
    }
    assets::Assets::UnloadUnused();
    assets::Assets::CollectStep(CollectionBudgetSeconds);
}

} // namespace wh::levels
