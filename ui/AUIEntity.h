// Base of every screen extension (buttons, counters, panels): the screen hands it the world and the
// screen's entity once, when the screen is created.
#pragma once

#include "engine/ecs/Ecs.h"
#include "engine/scene/Behaviour.h"

namespace wh::uicore {

class AUIEntity : public scene::Behaviour {
public:
    virtual void Init(ecs::World& world, ecs::Entity screen) = 0;
};

} // namespace wh::uicore
