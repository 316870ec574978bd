/*
 * Keeps the instance's value and the static switch equal on load and on change.
 */
#include "services/VibroSettings.h"

#include "engine/prefs/Prefs.h"

namespace wh::services {

VibroSettings::VibroSettings() {
    Load();
}

void VibroSettings::Load() {
    _vibroEnbaled = prefs::Prefs::GetInt(Key, 1) == 1;
    // The static copy lets VibroEnabled answer without an instance at hand.
    _globalVibroEnabled = _vibroEnbaled;
}

void VibroSettings::SetVibro(bool enabled) {
    _vibroEnbaled = enabled;
    _globalVibroEnabled = enabled;
    Save();
}

void VibroSettings::Save() {
    prefs::Prefs::SetInt(Key, _vibroEnbaled ? 1 : 0);
    prefs::Prefs::Save();
}

} // namespace wh::services
