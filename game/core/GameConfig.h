// Tuning values of the game, authored as a stored asset (assets/config/GameConfig.json).
#pragma once

#include "engine/serial/Registry.h"

#include <vector>

namespace wh::game {

class GameConfig : public serial::StoredAsset {
public:
    float ForwardMoveSpeed = 8;
    std::vector<float> ForwardSpeedMults; // per wealth level
    float ThrowMoneySpeedMultiplier = 0.6f;
    float HorizontalMoveSpeed = 5;
    std::vector<float> HorizontalSpeedMults; // per wealth level
    float TrackWidth = 0;
    // Wealth thresholds as fractions of the level's money, separating wealth levels 0 to 4.
    float DisabledCarriagePercent = 0.3f;
    float CrutchesPercent = 0.45f;
    float LamePercent = 0.6f;
    float HospitalGownPercent = 0.6f;
    float HeightPerOneDollar = 0.001f;
    static constexpr float MoneyThrowCooldown = 0.033f;
    float FullDecelerationTime = 0;
    float AccelerationPerClick = 0;
    float TimeBeforeFailedScreen = 0;
    float TimeBeforeComplitedScreen = 0; // kept for the asset; nothing reads it

    static void Reflect(serial::TypeInfo<GameConfig>& t);
};

} // namespace wh::game
