/*
 * The setting is read afresh on each call, before the pattern reaches the engine.
 */
#include "services/PlayHaptic.h"

#include "services/VibroSettings.h"

namespace wh::services {

bool PlayHaptic(haptics::HapticPattern pattern) {
    if (!VibroSettings::VibroEnabled()) return false;
    haptics::Haptics::Play(pattern);
    return true;
}

} // namespace wh::services
