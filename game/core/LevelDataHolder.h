// Per-run data shared by the game's systems: the spawned level's data, the money carried, and the
// diamonds count, which persists across levels and launches.
#pragma once

#include "engine/ecs/Ecs.h"
#include "game/core/SharedComponents.h"

#include <cstdint>

namespace wh::game {

class LevelDataHolder {
public:
    static constexpr const char* DiamondsKey = "WH_diamondsNumber";

    LevelData CurrentLevelData;
    int32_t CurrentHealth = 0; // money carried now, never below 0
    int32_t HealthOnLevel = 0; // money available on the level when it spawned
    scene::Ref<scene::Behaviour> Finish;
    bool AllowFailCheck = false;

    // Takes over the spawned level's data for a new run.
    void Apply(ecs::Entity levelEntity, int32_t moneyOnLevel, scene::Ref<scene::Behaviour> finish);

    // Read from the preferences on the first call of a start-up, cached afterwards.
    int32_t CurrentDiamonds();
    // Stores and saves at once.
    void SetDiamonds(int32_t value);
    // Negative values are ignored.
    void CollectedDiamondsOnThisLevel(int32_t value);
    void NewLevelStarted() { _diamondsCollectedOnThisLevel = 0; }
    // Multiplies the diamonds collected on this level (a `mult` below 2 changes nothing).
    void ApplyDiamondsMultiplier(int32_t mult);

    int32_t DiamondsCollectedOnThisLevel() const { return _diamondsCollectedOnThisLevel; }

private:
    int32_t _currentDiamonds = 0;
    int32_t _diamondsCollectedOnThisLevel = 0;
    bool _diamondsNumberLoaded = false;
};

} // namespace wh::game
