// Process-wide small integer ids for types (used to index per-world tables) and readable type names.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace wh::ecs::detail {

uint32_t NextTypeId();

// Ids are handed out on first use; they index tables, they never decide an order that can be observed.
template <class T> uint32_t TypeId() {
    static const uint32_t id = NextTypeId();
    return id;
}

// The demangled name of a type, e.g. "wh::app::TimeService" (for messages only).
std::string Demangle(const char* mangledName);

template <class T> std::string TypeName() {
    return Demangle(typeid(std::remove_cv_t<T>).name());
}

} // namespace wh::ecs::detail
