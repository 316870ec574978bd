/*
 * One shared PCG32 generator feeds every draw, so the order and number of calls decide what later
 * callers get. Seed restarts the sequence; the integer Range may take several draws, or none for
 * an empty range.
 */
#include "engine/core/Random.h"

namespace wh {
namespace {

struct Pcg32 {
    uint64_t State = 0x853c49e6748fea9bULL;
    uint64_t Increment = 0xda3e39cb94b95bdbULL;

    uint32_t Next() {
        const uint64_t old = State;
        State = old * 6364136223846793005ULL + Increment;
        const auto xorShifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
        const auto rot = static_cast<uint32_t>(old >> 59u);
        // The mask turns a shift by 32, undefined when rot is 0, into a shift by 0.
        return (xorShifted >> rot) | (xorShifted << ((32u - rot) & 31u));
    }
};

Pcg32& Generator() {
    static Pcg32 generator;
    return generator;
}

} // namespace

void Random::Seed(uint64_t seed) {
    Pcg32& g = Generator();
    g.State = 0;
    g.Increment = (seed << 1u) | 1u;
    g.Next();
    g.State += seed;
    g.Next();
}

uint32_t Random::NextUInt() {
    return Generator().Next();
}

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - min);
    // Rejection keeps the result unbiased.
    const uint32_t limit = UINT32_MAX - (UINT32_MAX % span);
    uint32_t r;
    do r = NextUInt();
    while (r >= limit);
    return static_cast<int>(static_cast<int64_t>(min) + r % span);
}

float Random::Value() {
    // The top 24 bits fit a float exactly.
    return static_cast<float>(NextUInt() >> 8) * (1.0f / 16777215.0f);
}

float Random::Range(float min, float max) {
    return min + (max - min) * Value();
}

} // namespace wh
