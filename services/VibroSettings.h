// The player's on/off switch for haptic feedback, kept in the preferences under "vibro_enabled"
// (1 on, 0 off; a missing key reads as on, any other value as off).
#pragma once

namespace wh::services {

class VibroSettings {
public:
    static constexpr const char* Key = "vibro_enabled";

    // Loads the stored value, which also sets the global switch.
    VibroSettings();

    // The switch every haptic effect of the game asks first (PlayHaptic does). Off until a setting has
    // been loaded: a pulse never plays before the player's stored choice is known.
    static bool VibroEnabled() { return _globalVibroEnabled; }

    void Load();
    // Sets this setting and the global switch, then saves.
    void SetVibro(bool enabled);
    // Writes this setting's value and flushes the preferences at once.
    void Save();

private:
    static inline bool _globalVibroEnabled = false;
    // The misspelling is deliberate: the field keeps the name it has wherever this module is used.
    bool _vibroEnbaled = true;
};

} // namespace wh::services
