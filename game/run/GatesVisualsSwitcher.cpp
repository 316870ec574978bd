/*
 * Type itself is the index into Objects; it is remembered even when no model matches, so a bad
 * index warns once per change.
 */
#include "game/run/GatesVisualsSwitcher.h"

#include "game/run/VisualVariants.h"

namespace wh::game::run {

void GatesVisualsSwitcher::Reflect(serial::TypeInfo<GatesVisualsSwitcher>& t) {
    t.Field("Type", &GatesVisualsSwitcher::Type).Field("Objects", &GatesVisualsSwitcher::Objects);
}

void GatesVisualsSwitcher::Switch() {
    if (!ShowVariant(Objects, Type)) WarnNoVariant(*this, Type, Objects.size());
    _currentType = Type;
}

} // namespace wh::game::run
