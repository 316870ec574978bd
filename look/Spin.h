// Turns its object steadily about a local axis (pickups that catch the eye). Visual only: use it on a
// child that holds the meshes, never on an object whose rotation the game or physics reads.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"

#include <string_view>

namespace wh::look {

class Spin : public scene::Behaviour {
public:
    Vector3 Axis{0, 1, 0};
    float DegreesPerSecond = 90;
    float BobHeight = 0;    // up-and-down travel, units
    float BobPeriod = 1.6f; // seconds

    std::string_view TypeName() const override { return "Spin"; }
    void OnStart() override;
    void OnFrame() override;

private:
    Quaternion _rest{1, 0, 0, 0};
    Vector3 _restPosition{0, 0, 0};
    float _angle = 0;
    float _time = 0;
};

} // namespace wh::look
