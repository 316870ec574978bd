#include "levels/RegisterTypes.h"

#include "levels/LevelsCollection.h"
#include "levels/ProgressionInfoSaveDataLoader.h"

namespace wh::levels {

void RegisterTypes(serial::Registry& r) {
    r.Enum<AfterLoadAction>("AfterLoadAction", {{"RemoveComponent", AfterLoadAction::RemoveComponent},
                                                {"RemoveGameObject", AfterLoadAction::RemoveGameObject},
                                                {"DoNothing", AfterLoadAction::DoNothing}});
    r.Enum<OverfillStrategy>("OverfillStrategy", {{"Loop", OverfillStrategy::Loop},
                                                  {"PureRandom", OverfillStrategy::PureRandom},
                                                  {"Shuffled", OverfillStrategy::Shuffled}});
    r.Behaviour<ProgressionInfoSaveDataLoader>("ProgressionInfoSaveDataLoader");
    r.Asset<LevelsCollection>("LevelsCollection");
}

} // namespace wh::levels
