// Picks the model of a money adder (one of three med packs) and sizes its box collider to match, when the
// object is created and whenever its Type changes.
#pragma once

#include "engine/core/Math.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Handle.h"
#include "engine/serial/Registry.h"

#include <cstdint>
#include <vector>

namespace wh::game::run {

enum class AdderType : int32_t { MedPack1 = 0, MedPack2 = 1, MedPack3 = 2 };

class AdderVisualSwitcher : public scene::Behaviour {
public:
    std::string_view TypeName() const override { return "AdderVisualSwitcher"; }
    static void Reflect(serial::TypeInfo<AdderVisualSwitcher>& t);

    void OnCreated() override { Switch(); }
    void OnFrame() override {
        if (Type != _currentType) Switch();
    }

    AdderType Type = AdderType::MedPack1;
    std::vector<scene::ObjectRef> Objects; // one model per type
    std::vector<Vector3> ColliderScale;    // one box size per type
    scene::Ref<physics::BoxCollider> BoxCollider;

private:
    void Switch();
    AdderType _currentType = AdderType::MedPack1;
};

} // namespace wh::game::run
