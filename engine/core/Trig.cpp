// The simulation's trigonometry (math::Sin and the others in Math.h): double arithmetic only, each step an
// IEEE operation that every platform rounds alike, so that native and web runs agree to the bit.
#include "engine/core/Math.h"

#include <array>
#include <cmath>
#include <limits>

namespace wh::math {
namespace {

constexpr double kPiOver2 = 1.57079632679489661923;
constexpr double kPiOver4 = 0.78539816339744830962;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoOverPi = 0.63661977236758134308;
// pi/2 as two parts of 33 significant bits and the rest, so that n * part is exact for the n of inputs up to
// about a million radians (Cody and Waite's reduction).
constexpr double kPiOver2Part1 = 1.57079632673412561417e+00;
constexpr double kPiOver2Part2 = 6.07710050630396597660e-11;
constexpr double kPiOver2Part3 = 2.02226624879595063154e-21;

// Minimax polynomials for sin and cos on [-pi/4, pi/4] (the coefficients of fdlibm's kernels).
double SinKernel(double r) {
    const double z = r * r;
    const double p = -1.66666666666666324348e-01 +
                     z * (8.33333333332248946124e-03 +
                          z * (-1.98412698298579493134e-04 +
                               z * (2.75573137070700676789e-06 +
                                    z * (-2.50507602534068634195e-08 + z * 1.58969099521155010221e-10))));
    return r + r * z * p;
}

double CosKernel(double r) {
    const double z = r * r;
    const double p = 4.16666666666666019037e-02 +
                     z * (-1.38888888888741095749e-03 +
                          z * (2.48015872894767294178e-05 +
                               z * (-2.75573143513906633035e-07 +
                                    z * (2.08757232129817482790e-09 + z * -1.13596475577881948265e-11))));
    return 1.0 - 0.5 * z + z * z * p;
}

// x = n * pi/2 + r with |r| <= pi/4 (a little more for huge x, where float inputs are far apart anyway).
double Reduce(double x, int& quadrant) {
    const double n = std::floor(x * kTwoOverPi + 0.5);
    quadrant = static_cast<int>(std::fmod(n, 4.0));
    if (quadrant < 0) quadrant += 4;
    return ((x - n * kPiOver2Part1) - n * kPiOver2Part2) - n * kPiOver2Part3;
}

// atan(t) for 0 <= t <= tan(pi/8): its series, 0.1716^k falling below a double's precision by k = 22.
double AtanSeries(double t) {
    constexpr int kTerms = 24;
    static constexpr auto kCoefficients = [] {
        std::array<double, kTerms> c{};
        for (int k = 0; k < kTerms; ++k) c[k] = 1.0 / (2 * k + 1);
        return c;
    }();
    const double z = t * t;
    double sum = 0;
    for (int k = kTerms - 1; k >= 0; --k) sum = kCoefficients[k] - z * sum;
    return t * sum;
}

// atan(a) for a >= 0.
double AtanNonNegative(double a) {
    constexpr double kTanPiOver8 = 0.41421356237309504880;
    if (a > 1) return kPiOver2 - AtanNonNegative(1.0 / a);
    if (a > kTanPiOver8) return kPiOver4 + AtanSeries((a - 1) / (a + 1));
    return AtanSeries(a);
}

double Atan2Double(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return std::numeric_limits<double>::quiet_NaN();
    const bool negativeY = std::signbit(y);
    const bool negativeX = std::signbit(x);
    double angle;
    if (y == 0) {
        angle = negativeX ? kPi : 0;
    } else if (x == 0) {
        angle = kPiOver2;
    } else if (std::isinf(x) || std::isinf(y)) {
        const double ax = std::isinf(x) ? 1 : 0, ay = std::isinf(y) ? 1 : 0;
        angle = ay == 0 ? 0 : (ax == 0 ? kPiOver2 : kPiOver4);
        if (negativeX) angle = kPi - angle;
    } else {
        angle = AtanNonNegative(std::fabs(y) / std::fabs(x));
        if (negativeX) angle = kPi - angle;
    }
    return negativeY ? -angle : angle;
}

} // namespace

float Sin(float radians) {
    if (radians == 0) return radians; // keeps the sign of a zero
    if (!std::isfinite(radians)) return std::numeric_limits<float>::quiet_NaN();
    int quadrant = 0;
    const double r = Reduce(radians, quadrant);
    const double v = quadrant == 0   ? SinKernel(r)
                     : quadrant == 1 ? CosKernel(r)
                     : quadrant == 2 ? -SinKernel(r)
                                     : -CosKernel(r);
    return static_cast<float>(v);
}

float Cos(float radians) {
    if (!std::isfinite(radians)) return std::numeric_limits<float>::quiet_NaN();
    int quadrant = 0;
    const double r = Reduce(radians, quadrant);
    const double v = quadrant == 0   ? CosKernel(r)
                     : quadrant == 1 ? -SinKernel(r)
                     : quadrant == 2 ? -CosKernel(r)
                                     : SinKernel(r);
    return static_cast<float>(v);
}

float Atan2(float y, float x) {
    return static_cast<float>(Atan2Double(y, x));
}

float Asin(float x) {
    const double d = x;
    if (!(std::fabs(d) <= 1)) return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(Atan2Double(d, std::sqrt((1 - d) * (1 + d))));
}

float Acos(float x) {
    const double d = x;
    if (!(std::fabs(d) <= 1)) return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(Atan2Double(std::sqrt((1 - d) * (1 + d)), d));
}

Quaternion AngleAxis(float radians, const Vector3& axis) {
    const float half = radians * 0.5f;
    const float s = Sin(half);
    return Quaternion(Cos(half), axis.x * s, axis.y * s, axis.z * s);
}

// glm::slerp's steps: the shorter way round, and a plain blend where the two are nearly the same.
Quaternion Slerp(const Quaternion& from, const Quaternion& to, float t) {
    Quaternion z = to;
    float cosTheta = glm::dot(from, to);
    if (cosTheta < 0) {
        z = -to;
        cosTheta = -cosTheta;
    }
    if (cosTheta > 1 - std::numeric_limits<float>::epsilon())
        return Quaternion(Lerp(from.w, z.w, t), Lerp(from.x, z.x, t), Lerp(from.y, z.y, t),
                          Lerp(from.z, z.z, t));
    const float angle = Acos(cosTheta);
    return (Sin((1 - t) * angle) * from + Sin(t * angle) * z) / Sin(angle);
}

} // namespace wh::math
