/*
 * Copies the level number between its static field and the preferences.
 */
#include "levels/ProgressionInfo.h"

#include "engine/prefs/Prefs.h"

namespace wh::levels {

void ProgressionInfo::Load() {
    CurrentLevel = prefs::Prefs::GetInt(CURRENT_LEVEL_SAVE_KEY, 0);
}

void ProgressionInfo::Save() {
    prefs::Prefs::SetInt(CURRENT_LEVEL_SAVE_KEY, CurrentLevel);
    prefs::Prefs::Save();
}

} // namespace wh::levels
