// The crowd that walks beside the player: its own walker, and the slots girls take on each side with the
// gathering point each side's girls walk to first. Slots and points are meant to sit under the follower's
// object, so they travel with the crowd.
#pragma once

#include "engine/spline/Spline.h"
#include "game/core/ViewElement.h"

#include <vector>

namespace wh::game::run {

class GirlsCrowdTemplate : public ViewElement {
public:
    std::string_view TypeName() const override { return "GirlsCrowdTemplate"; }
    static void Reflect(serial::TypeInfo<GirlsCrowdTemplate>& t);

    std::vector<scene::TransformRef> LeftPositions;
    std::vector<scene::TransformRef> RightPositions;
    scene::TransformRef LeftWalkAroundPoint;
    scene::TransformRef RightWalkAroundPoint;
    scene::Ref<spline::SplineFollower> SplineFollower;

protected:
    // Puts GirlsCrowd (no slot given out yet) and the crowd's walker on the entity.
    void OnSpawn(ecs::Entity entity, ecs::World& world) override;
};

} // namespace wh::game::run
