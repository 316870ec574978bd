// The physics settings asset: gravity, the fixed step and which layers meet. Read from a stored asset file
// (for example assets/config/PhysicsSettings.json) or made in code.
#pragma once

#include "engine/core/Math.h"
#include "engine/serial/Registry.h"

#include <array>
#include <cstdint>
#include <vector>

namespace wh::physics {

inline constexpr int LayerCount = 32;

// Two layers whose colliders never meet (no contacts, no events, no pushing).
struct LayerPair {
    int32_t A = 0;
    int32_t B = 0;
};

class PhysicsSettings : public serial::StoredAsset {
public:
    Vector3 Gravity{0, -9.81f, 0};
    float FixedTimestep = 0.02f;
    std::vector<LayerPair> IgnoredLayerPairs;

    // The layer matrix as one bit mask per layer (bit j of row i: layers i and j meet). Pairs naming a layer
    // outside 0..31 are reported in the log with the asset's name and skipped.
    std::array<uint32_t, LayerCount> CollisionMasks() const;
};

} // namespace wh::physics
