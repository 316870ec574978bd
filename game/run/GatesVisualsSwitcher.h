// Picks the model of a gate by a plain index, when the object is created and whenever Type changes.
#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/Handle.h"
#include "engine/serial/Registry.h"

#include <cstdint>
#include <vector>

namespace wh::game::run {

class GatesVisualsSwitcher : public scene::Behaviour {
public:
    std::string_view TypeName() const override { return "GatesVisualsSwitcher"; }
    static void Reflect(serial::TypeInfo<GatesVisualsSwitcher>& t);

    void OnCreated() override { Switch(); }
    void OnFrame() override {
        if (Type != _currentType) Switch();
    }

    int32_t Type = 0;
    std::vector<scene::ObjectRef> Objects; // one model per index

private:
    void Switch();
    int32_t _currentType = 0;
};

} // namespace wh::game::run
