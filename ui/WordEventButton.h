// Base of the screen extensions that act on the world when their button is clicked: Do() runs on each
// click, with the world and the screen's entity stored by Init.
#pragma once

#include "engine/scene/Handle.h"
#include "engine/ui/Button.h"
#include "ui/AUIEntity.h"
#include "ui/WorldRef.h"

namespace wh::uicore {

class WordEventButton : public AUIEntity {
public:
    void Init(ecs::World& world, ecs::Entity screen) override;
    virtual void Do() = 0;
    void OnCreated() override;
    void OnDestroyed() override;

    scene::Ref<ui::Button> _button;

protected:
    WorldRef _world;     // run time; null before Init or once the world ended
    ecs::Entity _screen; // run time: the screen's entity
private:
    int _listener = 0;
};

} // namespace wh::uicore
