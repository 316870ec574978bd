/*
 * Copies what was authored on a scene object into components on its entity at the moment it
 * spawns, so that systems can work from the entity alone. The player, road and camera target run
 * the base OnSpawn first and then fill in their own components; the level skips the base. The
 * Reflect methods name the members that can be authored.
 */
#include "game/core/EntityTemplates.h"

#include "game/core/SwitchCameraSignal.h"

namespace wh::game {

void PlayerTemplate::OnSpawn(ecs::Entity entity, ecs::World& world) {
    ViewElement::OnSpawn(entity, world);
    PlayerView& view = world.Get<PlayerView>(entity);
    view.Visuals = Visuals;
    view.Sticks = Sticks;
    view.Animator = Animator;
    view.VisualsParent = VisualsParent;
    view.PlayerObject = PlayerObject;
    view.ChangeVisualFx = ChangeVisualFx;
    view.ThrowMoneyFx = ThrowMoneyFx;
    view.Rigidbody = Rigidbody;
    view.PlayerCameraTarget = PlayerCameraTarget;
    view.PlayerCanvas = PlayerCanvas;
    view.StunFx = StunFx;
    view.CurrentAppearance = -1; // the first appearance update always applies one
    // Copies the lists of colliders and bodies, so later changes to the template's own lists do
    // not reach the entity.
    world.Get<RagdollComponent>(entity) = ragdoll;
    world.Get<SplineFollowerRef>(entity).Value = _splineFollower;
}

void PlayerTemplate::Reflect(serial::TypeInfo<PlayerTemplate>& t) {
    t.Base<ViewElement>()
        .Field("_splineFollower", &PlayerTemplate::_splineFollower)
        .Field("Visuals", &PlayerTemplate::Visuals)
        .Field("Sticks", &PlayerTemplate::Sticks)
        .Field("PlayerObject", &PlayerTemplate::PlayerObject)
        .Field("VisualsParent", &PlayerTemplate::VisualsParent)
        .Field("Animator", &PlayerTemplate::Animator)
        .Field("ChangeVisualFx", &PlayerTemplate::ChangeVisualFx)
        .Field("ThrowMoneyFx", &PlayerTemplate::ThrowMoneyFx)
        .Field("Rigidbody", &PlayerTemplate::Rigidbody)
        .Field("ragdoll", &PlayerTemplate::ragdoll)
        .Field("PlayerCameraTarget", &PlayerTemplate::PlayerCameraTarget)
        .Field("PlayerCanvas", &PlayerTemplate::PlayerCanvas)
        .Field("StunFx", &PlayerTemplate::StunFx);
}

void RoadTemplate::OnSpawn(ecs::Entity entity, ecs::World& world) {
    ViewElement::OnSpawn(entity, world);
    world.Get<RoadView>(entity).Spline = _spline;
}

void RoadTemplate::Reflect(serial::TypeInfo<RoadTemplate>& t) {
    t.Base<ViewElement>().Field("_spline", &RoadTemplate::_spline);
}

// Does not call ViewElement::OnSpawn, unlike the other templates here; adding the call would bind
// the level object to the entity. The type is written game::LevelData because the member of the
// same name hides it inside this class.
void LevelTemplate::OnSpawn(ecs::Entity entity, ecs::World& world) {
    world.Get<game::LevelData>(entity) = LevelData;
}

void LevelTemplate::Reflect(serial::TypeInfo<LevelTemplate>& t) {
    t.Base<ViewElement>().Field("LevelData", &LevelTemplate::LevelData);
}

void PlayerCameraTargetTemplate::OnSpawn(ecs::Entity entity, ecs::World& world) {
    ViewElement::OnSpawn(entity, world);
    // The request gets an entity of its own, apart from the camera target's. Get on this new
    // entity supplies the component to fill in, so there is no separate step to add it.
    ecs::Entity request = world.NewEntity();
    SwitchCameraSignal& signal = world.Get<SwitchCameraSignal>(request);
    signal.Follow = scene::TransformRef(&GetTransform());
    signal.LookAt = scene::TransformRef(&GetTransform());
    signal.CameraId = 0;
}

} // namespace wh::game
