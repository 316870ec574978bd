// The level's finish: its trigger starts the finish walk, and its fields describe the sprint track the
// race runs on (lanes, distance, the player's speeds per wealth grade, the pedestal). The layout fields are
// read by the level tool's layout step (tools/wh-level layout-sprint), which places the track pieces and
// the finish points at SprintDistance from the start along the finish's local z axis.
#pragma once

#include "engine/serial/Registry.h"
#include "game/core/ViewComponents.h"
#include "ui/WorldRef.h"

#include <cstdint>
#include <vector>

namespace wh::game::roundend {

class CompetitorViewComponent;

// Design data of one competitor, used by the layout step only.
struct SprintCompetitorData {
    int32_t CompetitorGrade = 1;
    float CompetitorTimeToMaxSpeed = 5;
    float MaxSpeed = 0;
    scene::TransformRef StartPoint;
    scene::TransformRef FinishPoint;
    scene::Ref<CompetitorViewComponent> Competitor;
};

class FinishSprintViewComponent : public ViewComponent {
public:
    std::string_view TypeName() const override { return "FinishSprintViewComponent"; }
    static void Reflect(serial::TypeInfo<FinishSprintViewComponent>& t);

    // The finish a level's data names, or null when it names nothing or something else.
    static FinishSprintViewComponent* Of(const scene::Ref<scene::Behaviour>& finish);

    void EntityInit(ecs::Entity ecsEntity, ecs::World& ecsWorld, bool parentOnScene) override;
    // The first contact enters RoundFinishState; later ones are ignored.
    void OnTriggerBegin(const scene::TriggerContact& contact) override;
    bool AlreadyTriggered() const { return _alreadyTriggered; }

    std::vector<SprintCompetitorData> CompetitorDatas;
    float SprintDistance = 150;
    std::vector<float> MaxPlayerSpeedPerGrade; // indexed by the player's appearance
    std::vector<float> MinPlayerSpeedPerGrade;
    float PedestalDistance = 0;
    float AfterPedestalRoad = 0;
    scene::TransformRef SprintRoad;
    scene::TransformRef FinishRoad;
    scene::TransformRef FinishBanner;
    scene::TransformRef Pedestal;
    scene::TransformRef PlayerStartPoint;
    scene::TransformRef PlayerFinishPoint;
    std::vector<scene::TransformRef> PedestalPlaces; // first, second and third place
    scene::TransformRef PedestalTransform;           // its forward is the way the winners face

private:
    uicore::WorldRef _world; // null until the finish is spawned, and once its world is gone
    bool _alreadyTriggered = false;
};

} // namespace wh::game::roundend
