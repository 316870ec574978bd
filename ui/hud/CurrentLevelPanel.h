// The level label: its prefix followed by the current level number as players count it (from 1). Bound to
// an event of its screen (its show event), not called by a system.
#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/Handle.h"
#include "engine/ui/Graphic.h"

#include <string>

namespace wh::hud {

class CurrentLevelPanel : public scene::Behaviour {
public:
    std::string_view TypeName() const override { return "CurrentLevelPanel"; }
    void UpdateView();

    scene::Ref<ui::TextLabel> _view;
    std::string _levelPrefix;
};

} // namespace wh::hud
