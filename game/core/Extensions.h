// Small helpers the game's systems share: partial vector replacement, unclamped remapping, index search.
#pragma once

#include "engine/core/Math.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace wh::game {

// Raised for an absent argument; Param names it.
class ArgumentError : public std::invalid_argument {
public:
    explicit ArgumentError(const std::string& param)
        : std::invalid_argument("argument '" + param + "' is null"), Param(param) {}
    std::string Param;
};

struct Extensions {
    // A copy of `v` with every given component replaced.
    static Vector3 Where(const Vector3& v, std::optional<float> x = {}, std::optional<float> y = {},
                         std::optional<float> z = {}) {
        return {x.value_or(v.x), y.value_or(v.y), z.value_or(v.z)};
    }
    static Vector2 Where(const Vector2& v, std::optional<float> x = {}, std::optional<float> y = {}) {
        return {x.value_or(v.x), y.value_or(v.y)};
    }

    // Maps `value` from [from1, to1] onto [from2, to2] without clamping; from1 == to1 is the caller's fault.
    static float Remap(float value, float from1, float to1, float from2, float to2) {
        return (value - from1) / (to1 - from1) * (to2 - from2) + from2;
    }

    // Index of the first item for which `predicate` holds, or -1.
    template <class T>
    static int FindIndex(const std::vector<T>* items,
                         const std::type_identity_t<std::function<bool(const T&)>>& predicate) {
        if (!items) throw ArgumentError("items");
        if (!predicate) throw ArgumentError("predicate");
        for (size_t i = 0; i < items->size(); ++i)
            if (predicate((*items)[i])) return static_cast<int>(i);
        return -1;
    }
    template <class T>
    static int FindIndex(const std::vector<T>& items,
                         const std::type_identity_t<std::function<bool(const T&)>>& predicate) {
        return FindIndex(&items, predicate);
    }

    template <class T> static int IndexOf(const std::vector<T>* items, const std::type_identity_t<T>& item) {
        if (!items) throw ArgumentError("items");
        return FindIndex<T>(items, [&item](const T& x) { return x == item; });
    }
    template <class T> static int IndexOf(const std::vector<T>& items, const std::type_identity_t<T>& item) {
        return IndexOf(&items, item);
    }
};

} // namespace wh::game
