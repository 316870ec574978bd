/*
 * Applies the Type to the scene object through the shared variant helpers, using the enum's number
 * as the index into each list. OnCreated calls Switch itself because _currentType starts as Rake,
 * and OnFrame alone would never apply an authored Rake.
 */
#include "game/run/SubtractorVisualsSwitcher.h"

#include "game/run/VisualVariants.h"

#include <cstddef>

namespace wh::game::run {

void SubtractorVisualsSwitcher::Reflect(serial::TypeInfo<SubtractorVisualsSwitcher>& t) {
    t.Field("Type", &SubtractorVisualsSwitcher::Type)
        .Field("Objects", &SubtractorVisualsSwitcher::Objects)
        .Field("ColliderScale", &SubtractorVisualsSwitcher::ColliderScale)
        .Field("Animators", &SubtractorVisualsSwitcher::Animators)
        .Field("MoneyViewComponent", &SubtractorVisualsSwitcher::MoneyViewComponent)
        .Field("BoxCollider", &SubtractorVisualsSwitcher::BoxCollider);
}

void SubtractorVisualsSwitcher::OnCreated() {
    Switch();
    // Only at creation: a type changed later shows its model but keeps the first one's animator and stun.
    if (run::MoneyViewComponent* money = MoneyViewComponent.Get()) {
        const auto variant = static_cast<size_t>(Type);
        // A negative Type turns into a huge size_t, so this one comparison rejects both ends.
        if (variant < Animators.size()) money->Animator = Animators[variant];
        if (Type == SubtractorType::Rake) money->StunEffect = true;
    }
}

void SubtractorVisualsSwitcher::Switch() {
    const auto variant = static_cast<int32_t>(Type);
    if (ShowVariant(Objects, variant))
        SizeCollider(BoxCollider.Get(), ColliderScale, variant);
    else
        WarnNoVariant(*this, variant, Objects.size());
    // Recorded even when no model was found; otherwise OnFrame would switch and warn again on each
    // frame.
    _currentType = Type;
}

} // namespace wh::game::run
