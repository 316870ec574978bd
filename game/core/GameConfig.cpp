/*
 * Ties the names used in the config asset to the members that hold the values. A new tuning value
 * needs a line here besides its declaration. MoneyThrowCooldown is absent because it is a
 * compile-time constant, not a member of each config.
 */
#include "game/core/GameConfig.h"

namespace wh::game {

void GameConfig::Reflect(serial::TypeInfo<GameConfig>& t) {
    t.Field("ForwardMoveSpeed", &GameConfig::ForwardMoveSpeed)
        .Field("ForwardSpeedMults", &GameConfig::ForwardSpeedMults)
        .Field("ThrowMoneySpeedMultiplier", &GameConfig::ThrowMoneySpeedMultiplier)
        .Field("HorizontalMoveSpeed", &GameConfig::HorizontalMoveSpeed)
        .Field("HorizontalSpeedMults", &GameConfig::HorizontalSpeedMults)
        .Field("TrackWidth", &GameConfig::TrackWidth)
        .Field("DisabledCarriagePercent", &GameConfig::DisabledCarriagePercent)
        .Field("CrutchesPercent", &GameConfig::CrutchesPercent)
        .Field("LamePercent", &GameConfig::LamePercent)
        .Field("HospitalGownPercent", &GameConfig::HospitalGownPercent)
        .Field("HeightPerOneDollar", &GameConfig::HeightPerOneDollar)
        .Field("FullDecelerationTime", &GameConfig::FullDecelerationTime)
        .Field("AccelerationPerClick", &GameConfig::AccelerationPerClick)
        .Field("TimeBeforeFailedScreen", &GameConfig::TimeBeforeFailedScreen)
        .Field("TimeBeforeComplitedScreen", &GameConfig::TimeBeforeComplitedScreen);
}

} // namespace wh::game
