/*
 * Holds the index checks for the visual switchers, so that a wrong variant changes nothing and the
 * caller can warn.
 */
#include "game/run/VisualVariants.h"

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"

#include <cstddef>

namespace wh::game::run {

bool ShowVariant(const std::vector<scene::ObjectRef>& objects, int32_t variant) {
    if (variant < 0 || static_cast<size_t>(variant) >= objects.size()) return false;
    for (const auto& object : objects)
        if (scene::SceneObject* o = object.Get()) o->SetActive(false);
    // Runs after the hiding loop, since that loop switches off the chosen model too.
    if (scene::SceneObject* o = objects[static_cast<size_t>(variant)].Get()) o->SetActive(true);
    return true;
}

void SizeCollider(physics::BoxCollider* collider, const std::vector<Vector3>& sizes, int32_t variant) {
    // The sizes list may be shorter than the models list; the collider then keeps its size.
    if (!collider || variant < 0 || static_cast<size_t>(variant) >= sizes.size()) return;
    collider->SetSize(sizes[static_cast<size_t>(variant)]);
}

void WarnNoVariant(const scene::Behaviour& switcher, int32_t variant, size_t count) {
    // TypeName gives a string_view, which need not end in a null, so it is copied for %s.
    Log::Warning(Format("%s on \"%s\": variant %d has no model (%zu listed); the shown model stays",
                        std::string(switcher.TypeName()).c_str(), switcher.Object().Name().c_str(), variant,
                        count));
}

} // namespace wh::game::run
