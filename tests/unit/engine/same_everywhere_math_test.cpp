// The sine and cosine the fixed step uses in place of the C library's: as accurate as a
// float allows, right in every quarter turn and for negative angles.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/core/same_everywhere_math.h"

namespace {

// Distance in units in the last place between two finite floats of the same sign region.
float ulpsApart(float got, double exact) {
    const float want = static_cast<float>(exact);
    if (got == want) return 0.0f;
    const float ulp = std::nextafter(std::abs(want), INFINITY) - std::abs(want);
    return std::abs(got - want) / ulp;
}

TEST(SameEverywhereMath, WithinOneUlpOfTheExactValueOverManyTurns) {
    const struct { double from, to; int samples; } ranges[] = {
        {-4.0 * std::numbers::pi, 4.0 * std::numbers::pi, 200001},  // both signs, every quarter
        {0.0, 1e-3, 2001},                                            // tiny angles
        {1e3, 1e3 + 7.0, 2001},                                       // many turns out
        {1.0e6, 1.0e6 + 7.0, 2001},                                   // the far end of the range
    };
    for (const auto& r : ranges) {
        float worstSin = 0.0f, worstCos = 0.0f;
        for (int i = 0; i < r.samples; ++i) {
            const float x = static_cast<float>(r.from + (r.to - r.from) * i / (r.samples - 1));
            const engine::SinCos got = engine::sinCos(x);
            worstSin = std::max(worstSin, ulpsApart(got.sin, std::sin(static_cast<double>(x))));
            worstCos = std::max(worstCos, ulpsApart(got.cos, std::cos(static_cast<double>(x))));
        }
        EXPECT_LE(worstSin, 1.0f) << "sine over [" << r.from << ", " << r.to << "]";
        EXPECT_LE(worstCos, 1.0f) << "cosine over [" << r.from << ", " << r.to << "]";
    }
}

TEST(SameEverywhereMath, KnownValuesAtTheQuarterTurns) {
    const struct { float x, sin, cos; } cases[] = {
        {0.0f, 0.0f, 1.0f},
        {static_cast<float>(std::numbers::pi / 2), 1.0f, -4.37113883e-08f},
        {static_cast<float>(-std::numbers::pi / 2), -1.0f, -4.37113883e-08f},
        {static_cast<float>(std::numbers::pi), -8.74227766e-08f, -1.0f},
    };
    for (const auto& c : cases) {
        const engine::SinCos got = engine::sinCos(c.x);
        EXPECT_EQ(got.sin, c.sin) << c.x;
        EXPECT_FLOAT_EQ(got.cos, c.cos) << c.x;
    }
}

}  // namespace
