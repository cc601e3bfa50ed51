#include "engine/core/same_everywhere_math.h"

#include <cmath>

namespace engine {

namespace {

// pi/2 in two parts: the first has its low 20 bits zero, so k * kHalfPiHigh is exact for
// quarter-turn counts k below 2^20 (angles to about 1.6 million radians); the second is the
// rest. Past that the remainder loses accuracy but not its sameness.
constexpr double kHalfPiHigh = 1.57079632673412561417e+00;
constexpr double kHalfPiLow = 6.07710050650619224932e-11;
constexpr double kTwoOverPi = 6.36619772367581382433e-01;

// Taylor series in Horner form on [-pi/4, pi/4], where the first left-out term is below
// 2^-52 of the result: far more than float needs, so the final rounding decides.
double sinSeries(double r) {
    const double r2 = r * r;
    double p = 1.0 / 1307674368000.0;  // 1/15!
    p = p * r2 - 1.0 / 6227020800.0;   // 1/13!
    p = p * r2 + 1.0 / 39916800.0;
    p = p * r2 - 1.0 / 362880.0;
    p = p * r2 + 1.0 / 5040.0;
    p = p * r2 - 1.0 / 120.0;
    p = p * r2 + 1.0 / 6.0;
    return r - r * r2 * p;
}

double cosSeries(double r) {
    const double r2 = r * r;
    double p = 1.0 / 20922789888000.0;  // 1/16!
    p = p * r2 - 1.0 / 87178291200.0;   // 1/14!
    p = p * r2 + 1.0 / 479001600.0;
    p = p * r2 - 1.0 / 3628800.0;
    p = p * r2 + 1.0 / 40320.0;
    p = p * r2 - 1.0 / 720.0;
    p = p * r2 + 1.0 / 24.0;
    p = p * r2 - 1.0 / 2.0;
    return 1.0 + r2 * p;
}

}  // namespace

SinCos sinCos(float radians) {
    // The angle as k quarter turns plus a remainder within an eighth of a turn of zero.
    const double x = radians;
    const double k = std::floor(x * kTwoOverPi + 0.5);
    const double r = (x - k * kHalfPiHigh) - k * kHalfPiLow;
    const double s = sinSeries(r), c = cosSeries(r);
    // k mod 4 in 0..3, also for negative k, all exact; NaN (from an infinite or NaN angle)
    // matches no quarter and comes out as NaN.
    const double quarter = k - 4.0 * std::floor(k * 0.25);
    if (quarter == 0.0) return {static_cast<float>(s), static_cast<float>(c)};
    if (quarter == 1.0) return {static_cast<float>(c), static_cast<float>(-s)};
    if (quarter == 2.0) return {static_cast<float>(-s), static_cast<float>(-c)};
    return {static_cast<float>(-c), static_cast<float>(s)};
}

}  // namespace engine
