/*
 * Keeps the run's money and the diamond count, writing each diamond change through to the
 * preferences; Apply resets the money side for a new level and leaves the diamonds alone.
 */
#include "game/core/LevelDataHolder.h"

#include "engine/prefs/Prefs.h"

namespace wh::game {

void LevelDataHolder::Apply(ecs::Entity levelEntity, int32_t moneyOnLevel,
                            scene::Ref<scene::Behaviour> finish) {
    CurrentLevelData = levelEntity.Get<LevelData>();
    CurrentHealth = CurrentLevelData.InitialMoney;
    HealthOnLevel = moneyOnLevel;
    Finish = finish;
    AllowFailCheck = false;
}

int32_t LevelDataHolder::CurrentDiamonds() {
    if (!_diamondsNumberLoaded) {
        _currentDiamonds = prefs::Prefs::GetInt(DiamondsKey, 0);
        _diamondsNumberLoaded = true;
    }
    return _currentDiamonds;
}

void LevelDataHolder::SetDiamonds(int32_t value) {
    _currentDiamonds = value;
    // Marks the count as loaded so that a later read does not replace it with the stored one.
    _diamondsNumberLoaded = true;
    prefs::Prefs::SetInt(DiamondsKey, value);
    prefs::Prefs::Save();
}

void LevelDataHolder::CollectedDiamondsOnThisLevel(int32_t value) {
    if (value < 0) return;
    _diamondsCollectedOnThisLevel += value;
    SetDiamonds(CurrentDiamonds() + value);
}

// The collected diamonds are already in the total, so only the extra share is added: with 10
// collected and a mult of 3, 20 more. Zeroing the tally keeps a second call from paying again.
void LevelDataHolder::ApplyDiamondsMultiplier(int32_t mult) {
    if (mult < 2) return;
    SetDiamonds(CurrentDiamonds() + _diamondsCollectedOnThisLevel * (mult - 1));
    _diamondsCollectedOnThisLevel = 0;
}

} // namespace wh::game
