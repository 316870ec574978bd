/*
 * Hands out process-wide type numbers from one atomic counter and turns mangled type names into
 * readable ones.
 */
#include "engine/ecs/TypeId.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace wh::ecs::detail {

uint32_t NextTypeId() {
    static std::atomic<uint32_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
}

std::string Demangle(const char* mangledName) {
    int status = 0;
    // The demangler allocates its result with malloc, so free must release it.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangledName, nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangledName);
}

} // namespace wh::ecs::detail
