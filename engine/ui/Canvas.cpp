/*
 * Registers canvases with the UI system while they are enabled, computes a canvas's pixel scale,
 * and decides whether the groups above an object let it take input.
 */
#include "engine/ui/Canvas.h"
#include "engine/core/Engine.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/UiSystem.h"

#include <cmath>

namespace wh::ui {

bool Canvas::IsRoot() const {
    const scene::SceneObject* parent = Object().Parent();
    return parent == nullptr || parent->GetComponentInParent<Canvas>() == nullptr;
}

void Canvas::OnEnabled() {
    if (Engine::FindCurrentService<UiSystem>() != nullptr)
        Engine::CurrentService<UiSystem>().AddCanvas(*this);
}

void Canvas::OnDisabled() {
    if (Engine::FindCurrentService<UiSystem>() != nullptr)
        Engine::CurrentService<UiSystem>().RemoveCanvas(*this);
}

float CanvasScaler::Compute(Vector2 pixels) const {
    if (Mode == ScaleMode::ConstantPixelSize) return ScaleFactor > 0 ? ScaleFactor : 1;
    if (pixels.x <= 0 || pixels.y <= 0 || ReferenceResolution.x <= 0 || ReferenceResolution.y <= 0) return 1;
    const float logWidth = std::log2(pixels.x / ReferenceResolution.x);
    const float logHeight = std::log2(pixels.y / ReferenceResolution.y);
    const float match = math::Clamp01(MatchWidthOrHeight);
    // Blending logarithms makes doubling and halving cancel out. For 1600x600 against 800x600 the
    // logs are 1 and 0, so a match of 0.5 gives 2^0.5, about 1.41.
    return std::exp2(math::Lerp(logWidth, logHeight, match));
}

bool GroupsAllowInteraction(const scene::SceneObject& object) {
    for (const scene::SceneObject* o = &object; o; o = o->Parent()) {
        for (const auto& b : o->Behaviours()) {
            const auto* group = dynamic_cast<const CanvasGroup*>(b.get());
            if (!group || !group->IsActiveAndEnabled()) continue;
            // Tested before IgnoreParentGroups, so a group that ignores its parents can still
            // forbid interaction itself; that flag only ends the walk upwards.
            if (!group->Interactable) return false;
            if (group->IgnoreParentGroups) return true;
        }
    }
    return true;
}

} // namespace wh::ui
