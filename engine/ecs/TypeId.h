// Process-wide small integer ids for types (used to index per-world tables) and readable type names.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace wh::ecs::detail {

uint32_t NextTypeId();

// A type's id plus one, zero before its first use (constant-initialised, so valid during static
// initialisation too).
template <class T> inline std::atomic<uint32_t> gTypeIdPlusOne{0};

// Ids are handed out on first use; they index tables, they never decide an order that can be observed.
// After the first use this is one plain load (it sits on every component access by handle).
template <class T> uint32_t TypeId() {
    const uint32_t known = gTypeIdPlusOne<T>.load(std::memory_order_relaxed);
    if (known != 0) [[likely]]
        return known - 1;
    uint32_t expected = 0;
    const uint32_t fresh = NextTypeId() + 1;
    // Two threads racing on a first use agree on the winner's id (the loser's number stays unused).
    return gTypeIdPlusOne<T>.compare_exchange_strong(expected, fresh, std::memory_order_relaxed)
               ? fresh - 1
               : expected - 1;
}

// The demangled name of a type, e.g. "wh::app::TimeService" (for messages only).
std::string Demangle(const char* mangledName);

template <class T> std::string TypeName() {
    return Demangle(typeid(std::remove_cv_t<T>).name());
}

} // namespace wh::ecs::detail
