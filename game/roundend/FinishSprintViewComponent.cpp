/*
 * Enters RoundFinishState on the first contact after spawning, and holds the track data that
 * RoundFinishEnterSystem and RoundFinishSprintSystem reach through Of. EntityInit supplies the
 * world that OnTriggerBegin needs. The collider stays enabled, so _alreadyTriggered alone keeps
 * further contacts from entering the state again.
 */
#include "game/roundend/FinishSprintViewComponent.h"

#include "flow/StateFactory.h"
#include "game/core/GameStates.h"
#include "game/roundend/CompetitorViewComponent.h"

namespace wh::game::roundend {

void FinishSprintViewComponent::Reflect(serial::TypeInfo<FinishSprintViewComponent>& t) {
    // CompetitorDatas is a list of SprintCompetitorData records, so that record has to be
    // registered before this type.
    t.Field("CompetitorDatas", &FinishSprintViewComponent::CompetitorDatas)
        .Field("SprintDistance", &FinishSprintViewComponent::SprintDistance)
        .Field("MaxPlayerSpeedPerGrade", &FinishSprintViewComponent::MaxPlayerSpeedPerGrade)
        .Field("MinPlayerSpeedPerGrade", &FinishSprintViewComponent::MinPlayerSpeedPerGrade)
        .Field("PedestalDistance", &FinishSprintViewComponent::PedestalDistance)
        .Field("AfterPedestalRoad", &FinishSprintViewComponent::AfterPedestalRoad)
        .Field("SprintRoad", &FinishSprintViewComponent::SprintRoad)
        .Field("FinishRoad", &FinishSprintViewComponent::FinishRoad)
        .Field("FinishBanner", &FinishSprintViewComponent::FinishBanner)
        .Field("Pedestal", &FinishSprintViewComponent::Pedestal)
        .Field("PlayerStartPoint", &FinishSprintViewComponent::PlayerStartPoint)
        .Field("PlayerFinishPoint", &FinishSprintViewComponent::PlayerFinishPoint)
        .Field("PedestalPlaces", &FinishSprintViewComponent::PedestalPlaces)
        .Field("PedestalTransform", &FinishSprintViewComponent::PedestalTransform);
}

FinishSprintViewComponent* FinishSprintViewComponent::Of(const scene::Ref<scene::Behaviour>& finish) {
    // A dynamic_cast of null gives null, so an empty reference needs no test of its own.
    return dynamic_cast<FinishSprintViewComponent*>(finish.Get());
}

void FinishSprintViewComponent::EntityInit(ecs::Entity, ecs::World& ecsWorld, bool) {
    _world = ecsWorld;
}

void FinishSprintViewComponent::OnTriggerBegin(const scene::TriggerContact&) {
    if (_alreadyTriggered) return;
    ecs::World* world = _world.Get();
    if (!world) return; // not spawned yet: no world to enter the state in
    flow::StateFactory::CreateState<RoundFinishState>(*world);
    // Set after the state is created, so a contact that found no world does not use up the one
    // trigger.
    _alreadyTriggered = true;
}

} // namespace wh::game::roundend
