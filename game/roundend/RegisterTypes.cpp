/*
 * Registers the round end's types under their file names, then the methods that UI events call by
 * name. The barrier, competitor and finish components list their fields in their own Reflect,
 * while SprintCompetitorData and MiniGameController have theirs listed here. A new field has to be
 * added in the matching place.
 */
#include "game/roundend/RegisterTypes.h"

#include "engine/ui/UiEvent.h"
#include "game/roundend/BarrierViewComponent.h"
#include "game/roundend/CompetitorViewComponent.h"
#include "game/roundend/FinishSprintViewComponent.h"
#include "game/roundend/FinishStairsViewComponent.h"
#include "game/roundend/MiniGameController.h"
#include "game/roundend/StopMiniGameButton.h"

namespace wh::game::roundend {

void RegisterTypes(serial::Registry& r) {
    r.Behaviour<BarrierViewComponent>("BarrierViewComponent");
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
    // It has no fields to list: its world and its flag are set while the game runs.
    r.Behaviour<FinishStairsViewComponent>("FinishStairsViewComponent");
    // The active flag, direction and last score are left out, so they start from their defaults:
    // inactive, forward and -1.
    r.Behaviour<MiniGameController>("MiniGameController")
        .Field("Parent", &MiniGameController::Parent)
        .Field("Arrow", &MiniGameController::Arrow)
        .Field("Speed", &MiniGameController::Speed)
        .Field("SpeedMultiplier", &MiniGameController::SpeedMultiplier)
        .Field("ScoreText", &MiniGameController::ScoreText)
        .Field("ScoreNames", &MiniGameController::ScoreNames);
    r.Behaviour<StopMiniGameButton>("StopMiniGameButton").Base<uicore::AUIEntity>();
    // The string is the name the method is bound under, so it should stay the same if the method
    // is renamed. StopArrow is not registered; StopAndShowScore is the form for buttons, as it
    // returns nothing.
    ui::RegisterEventMethod<MiniGameController>("StartGame", &MiniGameController::StartGame);
    ui::RegisterEventMethod<MiniGameController>("StopAndShowScore", &MiniGameController::StopAndShowScore);
    ui::RegisterEventMethod<StopMiniGameButton>("StopMiniGame", &StopMiniGameButton::StopMiniGame);
}

} // namespace wh::game::roundend
