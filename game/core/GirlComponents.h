// The girls of the crowd, on their entities: what a girl is made of, and the phase of her walk from her
// pedestal to her slot in the crowd (WalkAround, then GoingToPointTag, then FollowingTag). Shared: the
// run moves the girls, the round's end turns the following ones angry.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Handle.h"
#include "engine/tween/Tween.h"

namespace wh::game {

struct Girl {
    scene::Ref<anim::Animator> Animator;
    scene::TransformRef Visuals; // the model that turns to face where she goes
    scene::Ref<render::MeshRenderer> FeetRenderer;
    scene::Ref<render::MeshRenderer> ClothesRenderer;
    // The turn of Visuals now playing; a new turn replaces it, so re-aiming every frame keeps one tween.
    tween::Tween Turn;
};

// A girl who has just joined, walking to the gathering point of her side (Left: the left point).
struct WalkAround {
    bool Left = false;
};

// A girl walking from the gathering point to her slot, which is her scene object's parent.
struct GoingToPointTag {};

// A girl who has reached her slot and now walks with the crowd, facing the player.
struct FollowingTag {};

} // namespace wh::game
