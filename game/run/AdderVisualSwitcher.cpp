/*
 * Switch shows the model whose index equals the numeric value of Type, and sizes the collider only
 * when that model could be shown.
 */
#include "game/run/AdderVisualSwitcher.h"

#include "game/run/VisualVariants.h"

namespace wh::game::run {

void AdderVisualSwitcher::Reflect(serial::TypeInfo<AdderVisualSwitcher>& t) {
    t.Field("Type", &AdderVisualSwitcher::Type)
        .Field("Objects", &AdderVisualSwitcher::Objects)
        .Field("ColliderScale", &AdderVisualSwitcher::ColliderScale)
        .Field("BoxCollider", &AdderVisualSwitcher::BoxCollider);
}

void AdderVisualSwitcher::Switch() {
    const auto variant = static_cast<int32_t>(Type);
    if (ShowVariant(Objects, variant))
        SizeCollider(BoxCollider.Get(), ColliderScale, variant);
    else
        WarnNoVariant(*this, variant, Objects.size());
    // Stored even when no model was found, otherwise OnFrame would switch and warn again every
    // frame.
    _currentType = Type;
}

} // namespace wh::game::run
