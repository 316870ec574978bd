// Swings a part open while a parameter of its animator says so: a barrier's bar rises on "Open", a door
// turns. Reads the nearest animator on its object or above; eases between the rest rotation and the rest
// turned by OpenAngles (Euler degrees). Visual only: never writes to the animator.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Handle.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace wh::anim {
class Animator;
}
namespace wh::serial {
template <class T> class TypeInfo;
}

namespace wh::look {

class HingeRig : public scene::Behaviour {
public:
    scene::Ref<anim::Animator> Animator; // empty: the first animator on this object or above it
    scene::TransformRef Hinge;           // the part that turns; empty: this object
    std::string Parameter = "Open";      // a bool, or a trigger that opens for good once set
    Vector3 OpenAngles{0, 0, 80};
    float Speed = 3; // how fast it eases, per second

    std::string_view TypeName() const override { return "HingeRig"; }
    static void Reflect(serial::TypeInfo<HingeRig>& t);

    void OnStart() override;
    void OnLateFrame() override;
    float Openness() const { return _open; } // 0 closed .. 1 open

private:
    Quaternion _rest{1, 0, 0, 0};
    uint32_t _hash = 0;
    float _open = 0;
    bool _latched = false;
    bool _started = false;
};

} // namespace wh::look
