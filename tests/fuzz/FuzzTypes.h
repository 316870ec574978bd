// Types for the content fuzzer to name: one field of every kind the readers know (the same names as the
// serial tests' types, so that their table cases seed the fuzzer as they are).
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Handle.h"
#include "engine/serial/AssetStore.h"
#include "engine/serial/Registry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace wh::fuzz {

enum class Side { Left = 1, Right = 2 };

struct Health : scene::Behaviour {
    int Max = 10;
    uint32_t Count = 0;
    float Regen = 0.5f;
    double Precise = 0;
    bool Alive = true;
    std::string Label = "none";
    Side Facing = Side::Left;
    Color Tint;
    Vector2 Size{0, 0};
    Vector3 Offset{0, 0, 0};
    Vector4 Extra{0, 0, 0, 0};
    Quaternion Turn{1, 0, 0, 0};
    std::vector<int> Steps;
};

struct Pickup : Health {
    int Value = 1;
};

struct Waypoint {
    Vector3 Position{0, 0, 0};
    scene::ObjectRef Target;
};

struct Config : serial::StoredAsset {
    int Lives = 3;
    serial::AssetRef<Config> Next;
    serial::AssetRef<serial::Template> Spawn;
};

struct Linker : scene::Behaviour {
    scene::ObjectRef Target;
    scene::TransformRef Anchor;
    scene::Ref<Health> Vital;
    std::vector<scene::ObjectRef> List;
    std::vector<Waypoint> Path;
    serial::AnyRef Any;
    serial::AssetRef<Config> Settings;
    serial::AssetRef<serial::Template> Spawn;
};

void RegisterFuzzTypes(serial::Registry& registry);

} // namespace wh::fuzz
