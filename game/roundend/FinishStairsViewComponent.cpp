/*
 * Enters RoundFinishState on the first contact that finds a world, without any track data of its
 * own.
 */
#include "game/roundend/FinishStairsViewComponent.h"

#include "flow/StateFactory.h"
#include "game/core/GameStates.h"

namespace wh::game::roundend {

void FinishStairsViewComponent::EntityInit(ecs::Entity, ecs::World& ecsWorld, bool) {
    _world = ecsWorld;
}

void FinishStairsViewComponent::OnTriggerBegin(const scene::TriggerContact&) {
    if (_alreadyTriggered) return;
    ecs::World* world = _world.Get();
    // Returns with the flag still unset, so a later contact can try again.
    if (!world) return;
    flow::StateFactory::CreateState<RoundFinishState>(*world);
    _alreadyTriggered = true;
}

} // namespace wh::game::roundend
