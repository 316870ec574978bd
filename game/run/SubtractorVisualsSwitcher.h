// Picks the model of a money subtractor (a rake, a trap or a wall) and sizes its box collider to match,
// when the object is created and whenever its Type changes. At creation it also hands the chosen model's
// animator to the object's money component, and makes a rake stun the player.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Math.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Handle.h"
#include "engine/serial/Registry.h"
#include "game/run/MoneyViewComponent.h"

#include <cstdint>
#include <vector>

namespace wh::game::run {

enum class SubtractorType : int32_t { Rake = 0, Trap = 1, Wall = 2 };

class SubtractorVisualsSwitcher : public scene::Behaviour {
public:
    std::string_view TypeName() const override { return "SubtractorVisualsSwitcher"; }
    static void Reflect(serial::TypeInfo<SubtractorVisualsSwitcher>& t);

    void OnCreated() override;
    void OnFrame() override {
        if (Type != _currentType) Switch();
    }

    SubtractorType Type = SubtractorType::Rake;
    std::vector<scene::ObjectRef> Objects;             // one model per type
    std::vector<Vector3> ColliderScale;                // one box size per type
    std::vector<scene::Ref<anim::Animator>> Animators; // one per type
    scene::Ref<run::MoneyViewComponent> MoneyViewComponent;
    scene::Ref<physics::BoxCollider> BoxCollider;

private:
    void Switch();
    SubtractorType _currentType = SubtractorType::Rake;
};

} // namespace wh::game::run
