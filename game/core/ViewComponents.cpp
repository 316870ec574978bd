#include "game/core/ViewComponents.h"
#include "engine/core/Engine.h"

#include "engine/scene/Runtime.h"

namespace wh::game {

void UnityView::Reset(UnityView& view) {
    // The world may outlive the scene runtime in tear-down; then there is nothing left to destroy.
    if (Engine::FindCurrentService<scene::Runtime>() != nullptr)
        if (scene::SceneObject* object = view.SceneObject.Get()) scene::Destroy(*object);
    view.SceneObject = {};
    view.Transform = {};
}

ecs::Entity FindEntity(const scene::SceneObject* object) {
    if (!object) return ecs::Entity::Null();
    if (const EntityRef* ref = object->GetComponentInParent<EntityRef>()) return ref->Entity;
    return ecs::Entity::Null();
}

} // namespace wh::game
