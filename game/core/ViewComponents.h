// The bridge between scene objects and entities: the components on both sides that link an object to its
// entity, and the contact reports the physics listeners put on entities.
#pragma once

#include "engine/ecs/Ecs.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Events.h"
#include "engine/scene/Handle.h"
#include "engine/scene/SceneObject.h"

namespace wh::game {

// The scene object of an entity. Removing it (also by destroying the entity) destroys that object.
struct UnityView {
    scene::ObjectRef SceneObject;
    scene::TransformRef Transform;

    static void Reset(UnityView& view);
};

// A trigger contact began on the entity's object in the last physics steps; lives one pipeline run.
struct Triggered {
    scene::Ref<physics::Collider> Collider; // the other collider
    ecs::Entity Other;                      // the other object's entity, or null
};

// A collision began on the entity's object; lives one pipeline run. The spelling is deliberate: the
// content and its callers use this name.
struct Collidied {
    scene::CollisionContact Collision;
    ecs::Entity Other;
};

// On a scene object: the entity it belongs to; added at spawn.
class EntityRef : public scene::Behaviour {
public:
    std::string_view TypeName() const override { return "EntityRef"; }
    ecs::Entity Entity;
};

// The entity of `object`: the EntityRef on it or, failing that, on its nearest ancestor; null when none.
ecs::Entity FindEntity(const scene::SceneObject* object);

// A scene-side class that puts its data on the entity of its object when the object is spawned.
class ViewComponent : public scene::Behaviour {
public:
    std::string_view TypeName() const override { return "ViewComponent"; }
    virtual void EntityInit(ecs::Entity ecsEntity, ecs::World& ecsWorld, bool parentOnScene) = 0;
};

} // namespace wh::game
