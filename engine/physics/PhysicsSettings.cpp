/*
 * Turns the ignored layer pairs into one 32-bit mask per layer, starting with all bits set.
 */
#include "engine/physics/PhysicsSettings.h"

#include "engine/core/Log.h"

namespace wh::physics {

std::array<uint32_t, LayerCount> PhysicsSettings::CollisionMasks() const {
    std::array<uint32_t, LayerCount> masks;
    masks.fill(0xFFFFFFFFu);
    for (size_t i = 0; i < IgnoredLayerPairs.size(); ++i) {
        const LayerPair& p = IgnoredLayerPairs[i];
        if (p.A < 0 || p.A >= LayerCount || p.B < 0 || p.B >= LayerCount) {
            Log::Error(
                Format("PhysicsSettings \"%s\": /IgnoredLayerPairs/%zu: expected layers 0..31, got %d and %d",
                       AssetName().c_str(), i, p.A, p.B));
            continue;
        }
        // Both rows lose a bit, which keeps the matrix symmetric: the pair 3, 5 clears bit 5 of
        // row 3 and bit 3 of row 5.
        masks[static_cast<size_t>(p.A)] &= ~(1u << p.B);
        masks[static_cast<size_t>(p.B)] &= ~(1u << p.A);
    }
    return masks;
}

} // namespace wh::physics
