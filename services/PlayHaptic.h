// The game's one way to play a haptic pulse: nothing plays while the player has vibration switched off.
#pragma once

#include "engine/haptics/Haptics.h"

namespace wh::services {

// Plays `pattern` when VibroSettings::VibroEnabled(); returns whether it played.
bool PlayHaptic(haptics::HapticPattern pattern);

} // namespace wh::services
