// Wallet arithmetic: amounts have no bounds and wrap like 32-bit two's-complement integers. The sum is
// taken in unsigned arithmetic, where wrapping is defined, and converted back (modular since C++20).
#pragma once

#include <cstdint>

namespace wh::services {

constexpr int32_t WrappingAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

} // namespace wh::services
