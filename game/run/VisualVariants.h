// What the visual switchers share: show one model of a list and size the box collider for it. A variant
// index outside the lists is bad scene data: it is logged once per switcher and the models stay as they are.
#pragma once

#include "engine/core/Math.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Handle.h"

#include <cstdint>
#include <vector>

namespace wh::game::run {

// Shows `objects[variant]` and hides the others; false, changing nothing, when there is no such entry.
bool ShowVariant(const std::vector<scene::ObjectRef>& objects, int32_t variant);
// Sets the collider's size to `sizes[variant]` when both exist.
void SizeCollider(physics::BoxCollider* collider, const std::vector<Vector3>& sizes, int32_t variant);
// Logs that `switcher` has no model for `variant`.
void WarnNoVariant(const scene::Behaviour& switcher, int32_t variant, size_t count);

} // namespace wh::game::run
