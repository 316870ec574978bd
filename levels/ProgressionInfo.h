// The player's progress: the zero-based number of the level being played, persisted in the preferences.
#pragma once

#include <cstdint>

namespace wh::levels {

class ProgressionInfo {
public:
    static constexpr const char* CURRENT_LEVEL_SAVE_KEY = "ls_current_level";
    // Zero-based; the player sees CurrentLevel + 1.
    static inline int32_t CurrentLevel = 0;

    // Reads the stored number (0 when none is stored).
    static void Load();
    // Stores the number and flushes the preferences.
    static void Save();
};

} // namespace wh::levels
