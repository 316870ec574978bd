#include "game/roundend/RegisterTypes.h"

#include "game/roundend/CompetitorViewComponent.h"
#include "game/roundend/FinishSprintViewComponent.h"
#include "game/roundend/FinishStairsViewComponent.h"
#include "game/roundend/SprintButton.h"

namespace wh::game::roundend {

void RegisterTypes(serial::Registry& r) {
    // Before the finish, whose CompetitorDatas holds it.
    r.Record<SprintCompetitorData>("SprintCompetitorData")
        .Field("CompetitorGrade", &SprintCompetitorData::CompetitorGrade)
        .Field("CompetitorTimeToMaxSpeed", &SprintCompetitorData::CompetitorTimeToMaxSpeed)
        .Field("MaxSpeed", &SprintCompetitorData::MaxSpeed)
        .Field("StartPoint", &SprintCompetitorData::StartPoint)
        .Field("FinishPoint", &SprintCompetitorData::FinishPoint)
        .Field("Competitor", &SprintCompetitorData::Competitor);
    r.Behaviour<CompetitorViewComponent>("CompetitorViewComponent");
    r.Behaviour<FinishSprintViewComponent>("FinishSprintViewComponent");
    r.Behaviour<FinishStairsViewComponent>("FinishStairsViewComponent");
    r.Behaviour<SprintButton>("SprintButton");
}

} // namespace wh::game::roundend
