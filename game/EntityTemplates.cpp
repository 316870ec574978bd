/*
 * Overrides what spawning adds to the entity: the level template stores only its data, while the
 * camera target keeps the base binding and also sends a camera request.
 */
#include "game/EntityTemplates.h"

#include "services/SwitchCameraSignal.h"

namespace wh::game {

void LevelTemplate::OnSpawn(ecs::Entity entity, ecs::World& world) { world.Get<game::LevelData>(entity) = LevelData; }

void LevelTemplate::Reflect(serial::TypeInfo<LevelTemplate>& t) {
    t.Base<ViewElement>().Field("LevelData", &LevelTemplate::LevelData);
}

void PlayerCameraTargetTemplate::OnSpawn(ecs::Entity entity, ecs::World& world) {
    ViewElement::OnSpawn(entity, world);
    // The request gets its own entity, apart from the target's, and points back through the
    // transform.
    ecs::Entity request = world.NewEntity();
    services::SwitchCameraSignal& signal = world.Get<services::SwitchCameraSignal>(request);
    signal.Follow = scene::TransformRef(&GetTransform());
    signal.LookAt = scene::TransformRef(&GetTransform());
    signal.CameraId = 0;
}

} // namespace wh::game
