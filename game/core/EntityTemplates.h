// View elements that add the game's own components when their object is spawned: the player, the level
// data, the road and the camera target.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/anim/ParticleEffect.h"
#include "engine/physics/Rigidbody.h"
#include "engine/spline/Spline.h"
#include "game/core/EntityComponents.h"
#include "game/core/SharedComponents.h"
#include "game/core/ViewElement.h"

#include <vector>

namespace wh::game {

// The player: its view, its ragdoll and its walker.
class PlayerTemplate : public ViewElement {
public:
    std::string_view TypeName() const override { return "PlayerTemplate"; }
    static void Reflect(serial::TypeInfo<PlayerTemplate>& t);

    scene::Ref<spline::SplineFollower> _splineFollower;
    std::vector<scene::ObjectRef> Visuals;
    std::vector<scene::ObjectRef> Sticks;
    scene::TransformRef PlayerObject;
    scene::TransformRef VisualsParent;
    scene::Ref<anim::Animator> Animator;
    scene::Ref<anim::ParticleEffect> ChangeVisualFx;
    scene::Ref<anim::ParticleEffect> ThrowMoneyFx;
    scene::Ref<physics::Rigidbody> Rigidbody;
    RagdollComponent ragdoll;
    scene::TransformRef PlayerCameraTarget;
    scene::ObjectRef PlayerCanvas;
    scene::Ref<anim::ParticleEffect> StunFx;

protected:
    void OnSpawn(ecs::Entity entity, ecs::World& world) override;
};

// Puts the level's data on its entity; the level object itself stays unbound (no EntityRef, no UnityView).
class LevelTemplate : public ViewElement {
public:
    std::string_view TypeName() const override { return "LevelTemplate"; }
    static void Reflect(serial::TypeInfo<LevelTemplate>& t);

    game::LevelData LevelData;

protected:
    void OnSpawn(ecs::Entity entity, ecs::World& world) override;
};

// The road the walkers follow.
class RoadTemplate : public ViewElement {
public:
    std::string_view TypeName() const override { return "RoadTemplate"; }
    static void Reflect(serial::TypeInfo<RoadTemplate>& t);

    scene::Ref<spline::SplinePath> _spline;

protected:
    void OnSpawn(ecs::Entity entity, ecs::World& world) override;
};

// Binds the camera target and asks for camera 0 to follow and look at it.
class PlayerCameraTargetTemplate : public ViewElement {
public:
    std::string_view TypeName() const override { return "PlayerCameraTargetTemplate"; }

protected:
    void OnSpawn(ecs::Entity entity, ecs::World& world) override;
};

} // namespace wh::game
