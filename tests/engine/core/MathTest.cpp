/*
 * Compares the engine's trigonometry and quaternion functions with the standard library and glm.
 * Scalar results are measured in units in the last place over dense sweeps, so the tolerance
 * scales with the size of the result. Zeros, infinities, NaN and out-of-range inputs are checked
 * one by one, because a sweep would miss them. Quaternions are compared component by component
 * against glm.
 */
#include "engine/core/Math.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace wh::math {
namespace {

// Distance between two floats in units in the last place (0 for the same value).
int64_t UlpDistance(float a, float b) {
    // Reinterprets the bits so that neighbouring floats map to neighbouring integers. Negative
    // floats grow in magnitude as their bits grow, so they are mirrored: -0.0f has the bits
    // INT32_MIN and maps to 0, like +0.0f, and the next float below it maps to -1. The 64-bit
    // result keeps the later subtraction from overflowing.
    auto ordered = [](float f) {
        int32_t i;
        std::memcpy(&i, &f, sizeof i);
        return i < 0 ? int64_t{INT32_MIN} - i : int64_t{i};
    };
    const int64_t d = ordered(a) - ordered(b);
    return d < 0 ? -d : d;
}

struct Function {
    const char* Name;
    float (*Ours)(float);
    double (*Reference)(double); // in double, then rounded: the float result within half a unit
    float From, To;
};

// The library in double precision rounded to float is the correct result to within a rounding; ours may
// be one unit off it, as the float libraries are.
TEST(Trig, AgreesWithTheLibraryToOneUnitInTheLastPlace) {
    const std::vector<Function> functions = {
        {"Sin", Sin, [](double x) { return std::sin(x); }, -100, 100},
        {"Cos", Cos, [](double x) { return std::cos(x); }, -100, 100},
        {"Sin near zero", Sin, [](double x) { return std::sin(x); }, -1e-3f, 1e-3f},
        {"Sin far out", Sin, [](double x) { return std::sin(x); }, 1e4f, 1.1e4f},
        {"Asin", Asin, [](double x) { return std::asin(x); }, -1, 1},
        {"Acos", Acos, [](double x) { return std::acos(x); }, -1, 1},
    };
    constexpr int kSamples = 200001;
    for (const Function& f : functions) {
        int64_t worst = 0;
        float worstAt = 0;
        for (int i = 0; i < kSamples; ++i) {
            // The divisor is kSamples - 1 so that both ends are sampled: for Asin, i = 0 gives -1
            // and i = 200000 gives 1.
            const float x = f.From + (f.To - f.From) * static_cast<float>(i) / (kSamples - 1);
            const int64_t d = UlpDistance(f.Ours(x), static_cast<float>(f.Reference(x)));
            if (d > worst) {
                worst = d;
                worstAt = x;
            }
        }
        EXPECT_LE(worst, 1) << f.Name << " is " << worst << " units off at " << worstAt;
    }
}

TEST(Trig, Atan2AgreesWithTheLibraryInEveryQuadrant) {
    int64_t worst = 0;
    for (int i = -300; i <= 300; ++i) {
        for (int j = -300; j <= 300; ++j) {
            // With i or j at 0 the grid also covers both axes and the origin, not just the four
            // quadrants.
            const float y = static_cast<float>(i) * 0.37f, x = static_cast<float>(j) * 0.53f;
            worst = std::max(worst,
                             UlpDistance(Atan2(y, x), static_cast<float>(std::atan2(double{y}, double{x}))));
        }
    }
    EXPECT_LE(worst, 1);
}

TEST(Trig, EdgeValuesAreThoseOfTheLibrary) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(Sin(0), 0.0f);
    // The sign needs its own check, since -0.0f == 0.0f holds and EXPECT_EQ would accept either
    // zero.
    EXPECT_TRUE(std::signbit(Sin(-0.0f)));
    EXPECT_EQ(Cos(0), 1.0f);
    EXPECT_TRUE(std::isnan(Sin(inf)));
    EXPECT_TRUE(std::isnan(Cos(nan)));
    EXPECT_TRUE(std::isnan(Asin(1.0001f)));
    EXPECT_TRUE(std::isnan(Acos(-1.0001f)));
    EXPECT_EQ(Asin(1), static_cast<float>(std::asin(1.0)));
    EXPECT_EQ(Acos(1), 0.0f);
    // Each pair is y first, then x, in the argument order of atan2.
    const std::vector<std::pair<float, float>> atan2Cases = {
        {0.0f, 0.0f},   {-0.0f, 0.0f}, {0.0f, -0.0f}, {-0.0f, -0.0f}, {0.0f, -1.0f},
        {-0.0f, -1.0f}, {1.0f, 0.0f},  {-1.0f, 0.0f}, {inf, 1.0f},    {1.0f, inf},
        {1.0f, -inf},   {inf, inf},    {-inf, -inf},  {inf, -inf}};
    for (const auto& [y, x] : atan2Cases) {
        const float expected = std::atan2(y, x);
        EXPECT_EQ(Atan2(y, x), expected) << "atan2(" << y << ", " << x << ")";
        EXPECT_EQ(std::signbit(Atan2(y, x)), std::signbit(expected)) << "atan2(" << y << ", " << x << ")";
    }
    // NaN compares unequal even to itself, so this case cannot go in the table above.
    EXPECT_TRUE(std::isnan(Atan2(nan, 1)));
}

// Largest difference of any component. q and -q describe the same rotation but are far apart here,
// so the sign has to match glm too.
float QuaternionDistance(const Quaternion& a, const Quaternion& b) {
    return std::max({std::fabs(a.w - b.w), std::fabs(a.x - b.x), std::fabs(a.y - b.y), std::fabs(a.z - b.z)});
}

TEST(Trig, AngleAxisAndSlerpMatchGlm) {
    const Vector3 axis = glm::normalize(Vector3(1, 2, -0.5f));
    for (float degrees = -720; degrees <= 720; degrees += 7.5f)
        EXPECT_LT(
            QuaternionDistance(AngleAxis(degrees * Deg2Rad, axis), glm::angleAxis(degrees * Deg2Rad, axis)),
            1e-6f)
            << degrees;
    const Quaternion from = glm::angleAxis(0.3f, axis);
    // Besides two ordinary targets, the list has one equal to the start and one 1e-5 radians from
    // it, where the usual slerp formula would divide by a sine close to zero.
    const std::vector<Quaternion> targets = {glm::angleAxis(2.5f, Vector3(0, 1, 0)),
                                             glm::angleAxis(-2.9f, Vector3(1, 0, 0)), from,
                                             glm::angleAxis(0.3f + 1e-5f, axis)};
    // Steps of 0.125 are exact in binary, so t takes nine values and ends at exactly 1.
    for (const Quaternion& to : targets)
        for (float t = 0; t <= 1; t += 0.125f)
            EXPECT_LT(QuaternionDistance(Slerp(from, to, t), glm::slerp(from, to, t)), 2e-6f) << t;
}

} // namespace
} // namespace wh::math
