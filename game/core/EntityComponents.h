// Components that the scene bridge and the entity templates put on entities: bodies, walkers, the road
// and the ragdoll.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Handle.h"
#include "engine/spline/Spline.h"

#include <vector>

namespace wh::game {

struct RigidbodyComponent {
    scene::Ref<physics::Rigidbody> Rigidbody;
};

// A walker: the player and the crowd.
struct SplineFollowerRef {
    scene::Ref<spline::SplineFollower> Value;
};

// The road the walkers follow.
struct RoadView {
    scene::Ref<spline::SplinePath> Spline;
};

// A character's ragdoll. Authored switched off; SetMode(true) hands the body to the physics.
struct RagdollComponent {
    std::vector<scene::Ref<physics::Collider>> Colliders;
    std::vector<scene::Ref<physics::Rigidbody>> Rigidbodies;
    scene::Ref<anim::Animator> Animator;
    scene::Ref<physics::Collider> HitTrigger; // may be empty

    void SetMode(bool enabled) const;
};

} // namespace wh::game
