/*
 * Registers nothing; the cast only marks the parameter as used.
 */
#include "game/hazards/RegisterTypes.h"

namespace wh::game::hazards {

void RegisterTypes(serial::Registry& r) { static_cast<void>(r); }

} // namespace wh::game::hazards
