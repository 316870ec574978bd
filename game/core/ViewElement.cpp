/*
 * Turns a scene object into an entity's view. Spawn links the two through OnSpawn, runs the listed
 * view components and then destroys the element; Allocate does the same on a fresh copy, leaving
 * the original unspawned.
 */
#include "game/core/ViewElement.h"

#include "engine/core/Log.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace wh::game {

void ViewElement::Spawn(ecs::Entity entity, ecs::World& world) {
    if (IsDestroyed()) return; // spawned already; the element is on its way out
    // The links come first, so each EntityInit below already finds UnityView on the entity.
    OnSpawn(entity, world);
    for (size_t i = 0; i < _components.size(); ++i) {
        ViewComponent* component = _components[i].Get();
        if (!component) {
            Log::Error(Format("ViewElement on '%s': _components[%zu] is empty; that slot is skipped",
                              Object().Name().c_str(), i));
            continue;
        }
        component->EntityInit(entity, world, true);
    }
    // Destroys this behaviour only; the object lives on as the entity's view.
    scene::Destroy(*this);
}

void ViewElement::OnSpawn(ecs::Entity entity, ecs::World& world) {
    scene::SceneObject& object = Object();
    EntityRef* ref = object.GetComponent<EntityRef>();
    // An existing EntityRef is reused, so FindEntity meets just one on this object.
    if (!ref) ref = &object.AddComponent<EntityRef>();
    ref->Entity = entity;
    UnityView& view = world.Get<UnityView>(entity);
    view.SceneObject = object.Handle();
    view.Transform = scene::TransformRef(&object);
}

void ViewElement::Allocate(ecs::Entity entity, ecs::World& world) {
    // A root copy at the original's world placement, like any object copy made at run time.
    const scene::Transform& t = GetTransform();
    // The map leads from this element's id to its counterpart on the copy, which is the one to
    // spawn.
    scene::CopyMap map;
    scene::SceneObject& copy = scene::Instantiate(Object(), nullptr, nullptr, &map);
    copy.GetTransform().SetPositionAndRotation(t.Position(), t.Rotation());
    if (auto* element = dynamic_cast<ViewElement*>(map.BehaviourOf(Id()))) element->Spawn(entity, world);
}

void ViewElement::Reflect(serial::TypeInfo<ViewElement>& t) {
    t.Field("_components", &ViewElement::_components);
}

} // namespace wh::game
