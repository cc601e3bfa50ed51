// The swipe filter: a ring of four movements summed, scaled by sensitivity and by 1280 / W.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/log.h"
#include "gui/swipe_touch.h"

using engine::Vec2;

namespace {

struct FilterCase {
    const char* name;
    float width;
    std::vector<Vec2> moves;  // fed in order
    Vec2 expected;            // GetFilterDelta() afterwards
};

class SwipeFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(SwipeFilter, SumsTheLastFourMovementsScaledByWidth) {
    const FilterCase& c = GetParam();
    SwipeTouch s(c.width);
    for (Vec2 m : c.moves) s.UpdateDeltaValue(m);
    Vec2 d = s.GetFilterDelta();
    EXPECT_NEAR(d.x, c.expected.x, 1e-4f);
    EXPECT_NEAR(d.y, c.expected.y, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SwipeFilter,
    ::testing::Values(
        FilterCase{"nothing_fed", 1280, {}, {0, 0}},
        // Four times (10, 0) on 1280 pixels: 4 degrees per step (a sum, not a mean).
        FilterCase{"four_equal_1280", 1280, {{10, 0}, {10, 0}, {10, 0}, {10, 0}}, {4, 0}},
        // The same swipe over the same fraction of a half-width screen turns the same.
        FilterCase{"four_equal_640", 640, {{5, 0}, {5, 0}, {5, 0}, {5, 0}}, {4, 0}},
        FilterCase{"one_move_1920", 1920, {{30, -12}}, {2, -0.8f}},
        // A fifth movement overwrites the oldest slot.
        FilterCase{"fifth_replaces_first", 1280, {{100, 0}, {1, 1}, {1, 1}, {1, 1}, {2, 0}}, {0.5f, 0.3f}},
        // A finger held still: four zeros clear the ring.
        FilterCase{"held_still_clears", 1280, {{10, 3}, {10, 3}, {10, 3}, {10, 3}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}, {0, 0}},
        FilterCase{"three_zeros_keep_one", 1280, {{10, 3}, {10, 3}, {10, 3}, {10, 3}, {0, 0}, {0, 0}, {0, 0}}, {1, 0.3f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SwipeTouch, RingSlotCyclesThroughFour) {
    SwipeTouch s(1280);
    std::vector<int> slots;
    for (int k = 0; k < 6; ++k) {
        slots.push_back(s.i);
        s.UpdateDeltaValue({1, 0});
    }
    EXPECT_EQ(slots, (std::vector<int>{0, 1, 2, 3, 0, 1}));
    EXPECT_FLOAT_EQ(s.sensitivity, 0.1f);
    EXPECT_FLOAT_EQ(s.screenWidth_compensation, 1.0f);
}

TEST(SwipeTouch, UnusableWidthIsLoggedAndLeftUncompensated) {
    for (float w : {0.0f, -5.0f}) {
        engine::Log::clearCaptured();
        SwipeTouch s(w);
        EXPECT_FLOAT_EQ(s.screenWidth_compensation, 1.0f) << w;
        EXPECT_EQ(engine::Log::countContaining("SwipeTouch"), 1) << w;
        s.UpdateDeltaValue({10, 0});
        EXPECT_NEAR(s.GetFilterDelta().x, 1.0f, 1e-5f);
    }
}

}  // namespace
