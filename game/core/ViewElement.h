// A scene object that becomes an entity when its level is spawned. Spawn links the object and the
// entity both ways and lets the object's view components fill the entity, in list order; the element
// then removes itself, so it spawns once.
#pragma once

#include "engine/ecs/Ecs.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Handle.h"
#include "engine/serial/Registry.h"
#include "game/core/ViewComponents.h"

#include <vector>

namespace wh::game {

class IUViewElement {
public:
    virtual ~IUViewElement() = default;
    // Spawns a copy of the element's object on `entity`.
    virtual void Allocate(ecs::Entity entity, ecs::World& world) = 0;
};

class ViewElement : public scene::Behaviour, public IUViewElement {
public:
    std::string_view TypeName() const override { return "ViewElement"; }

    void Spawn(ecs::Entity entity, ecs::World& world);
    void Allocate(ecs::Entity entity, ecs::World& world) override;

    static void Reflect(serial::TypeInfo<ViewElement>& t);

    std::vector<scene::Ref<ViewComponent>> _components;

protected:
    // Links the object and the entity (EntityRef on the object, UnityView on the entity); templates extend
    // it.
    virtual void OnSpawn(ecs::Entity entity, ecs::World& world);
};

} // namespace wh::game
