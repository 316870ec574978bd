/*
 * Gives a girl a place by parenting her scene object to it and marking her with WalkAround, which
 * GirlsMovingSystem picks up. The two indices in GirlsCrowd are the record of which slots are used
 * up, and TakeSlot moves them forward.
 */
#include "game/run/JoinCrowd.h"

#include "engine/core/Assert.h"
#include "engine/scene/Transform.h"
#include "game/core/ViewComponents.h"
#include "game/run/GirlComponents.h"

#include <cstddef>
#include <vector>

namespace wh::game::run {
namespace {

// The next live slot of a side, advancing the side's index past it; null when the side is full. A slot
// whose object is gone is passed over.
scene::Transform* TakeSlot(const std::vector<scene::TransformRef>& slots, int32_t& index) {
    while (index >= 0 && static_cast<size_t>(index) < slots.size()) {
        scene::Transform* slot = slots[static_cast<size_t>(index)].Get();
        ++index;
        if (slot) return slot;
    }
    return nullptr;
}

} // namespace

CrowdPlace JoinCrowd(ecs::Entity girl, GirlsCrowd& crowd, bool preferLeft) {
    WH_ASSERT(girl.IsAlive() && girl.Has<Girl>() && girl.Has<UnityView>(),
              "JoinCrowd: the girl needs Girl and UnityView");
    // A second join would use up another slot and send her back to the gathering point.
    WH_ASSERT(!girl.Has<WalkAround>() && !girl.Has<GoingToPointTag>() && !girl.Has<FollowingTag>(),
              "JoinCrowd: this girl has joined already");

    CrowdPlace place{preferLeft, true};
    scene::Transform* parent = preferLeft ? TakeSlot(crowd.LeftPositions, crowd.LeftIndex)
                                          : TakeSlot(crowd.RightPositions, crowd.RightIndex);
    if (!parent) {
        // With two left slots and LeftIndex at 2, a girl asking for the left gets the next live
        // right slot, and Left becomes false.
        place.Left = !preferLeft;
        parent = place.Left ? TakeSlot(crowd.LeftPositions, crowd.LeftIndex)
                            : TakeSlot(crowd.RightPositions, crowd.RightIndex);
    }
    if (!parent) {
        place = {preferLeft, false};
        parent = (preferLeft ? crowd.LeftWalkAroundPoint : crowd.RightWalkAroundPoint).Get();
    }
    if (scene::Transform* self = girl.Get<UnityView>().Transform.Get(); self && parent)
        self->SetParent(parent, true);
    // This has to be the side she ended on, not the one asked for, because it selects the
    // gathering point she walks to.
    girl.Get<WalkAround>().Left = place.Left;
    return place;
}

} // namespace wh::game::run
