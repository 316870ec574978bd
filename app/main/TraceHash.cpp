/*
 * Folds trace lines byte by byte into one running 64-bit value, so both the bytes and their order
 * count.
 */
#include "app/main/TraceHash.h"

#include <cstdio>

namespace wh::app {
namespace {
constexpr uint64_t kPrime = 1099511628211ull;
} // namespace

void TraceHash::Add(std::string_view line) {
    for (const char c : line) {
        _value ^= static_cast<unsigned char>(c);
        _value *= kPrime;
    }
    // Hashing the line end keeps "ab", "c" apart from "a", "bc".
    _value ^= static_cast<unsigned char>('\n');
    _value *= kPrime;
}

std::string TraceHash::Hex() const {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(_value));
    return text;
}

} // namespace wh::app
