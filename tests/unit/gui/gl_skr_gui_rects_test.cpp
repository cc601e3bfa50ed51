// The showroom's six rectangles on the screens that matter: the two common landscape sizes,
// a small phone and a portrait screen. Expected values worked out by hand from the layout.
#include <gtest/gtest.h>

#include "layout_expect.h"
#include "engine/core/game_time.h"
#include "engine/testing/harness.h"
#include "gui/gl_skr_gui_rects.h"

namespace {

struct ShowroomCase {
    float W, H;
    engine::Rect left, right, locked, tune, settings, race;
};

const ShowroomCase kShowroomCases[] = {
    {1280, 720, {0, 566.4f, 153.6f, 153.6f}, {1126.4f, 566.4f, 153.6f, 153.6f},
     {563.2f, 283.2f, 153.6f, 153.6f}, {480, 0, 320, 80}, {1126.4f, 0, 153.6f, 153.6f},
     {480, 640, 320, 80}},
    {1920, 1080, {0, 849.6f, 230.4f, 230.4f}, {1689.6f, 849.6f, 230.4f, 230.4f},
     {844.8f, 424.8f, 230.4f, 230.4f}, {720, 0, 480, 120}, {1689.6f, 0, 230.4f, 230.4f},
     {720, 960, 480, 120}},
    {800, 480, {0, 384, 96, 96}, {704, 384, 96, 96}, {352, 192, 96, 96}, {300, 0, 200, 50},
     {704, 0, 96, 96}, {300, 430, 200, 50}},
    {720, 1280, {0, 1193.6f, 86.4f, 86.4f}, {633.6f, 1193.6f, 86.4f, 86.4f},
     {316.8f, 596.8f, 86.4f, 86.4f}, {270, 0, 180, 45}, {633.6f, 0, 86.4f, 86.4f},
     {270, 1235, 180, 45}},
};

void expectShowroomRects(const GlSkrGUIRects& r, const ShowroomCase& c) {
    SCOPED_TRACE(::testing::Message() << c.W << " x " << c.H);
    EXPECT_TRUE(RectNear(r.leftRect, c.left)) << "leftRect";
    EXPECT_TRUE(RectNear(r.rightRect, c.right)) << "rightRect";
    EXPECT_TRUE(RectNear(r.lockedRect, c.locked)) << "lockedRect";
    EXPECT_TRUE(RectNear(r.tuneRect, c.tune)) << "tuneRect";
    EXPECT_TRUE(RectNear(r.settingsRect, c.settings)) << "settingsRect";
    EXPECT_TRUE(RectNear(r.raceRect, c.race)) << "raceRect";
    EXPECT_EQ(r.screenWidth, c.W);
    EXPECT_EQ(r.screenHeight, c.H);
}

TEST(GlSkrGUIRects, NewRecordIsEmptyAtHundredByHundred) {
    GlSkrGUIRects r;
    for (const engine::Rect* rect : {&r.leftRect, &r.rightRect, &r.lockedRect, &r.tuneRect,
                                     &r.settingsRect, &r.raceRect})
        EXPECT_EQ(*rect, engine::Rect{});
    EXPECT_EQ(r.screenWidth, 100.0f);
    EXPECT_EQ(r.screenHeight, 100.0f);
}

TEST(GlSkrGUIRects, RectanglesFollowScreenSize) {
    for (const auto& c : kShowroomCases) {
        GlSkrGUIRects r;
        r.RecalculateGUIRects(c.W, c.H);
        expectShowroomRects(r, c);
    }
}

TEST(GlSkrGUIRects, HundredByHundredScreenIsNeverComputed) {
    // The record starts believing the screen is 100 x 100, so on exactly that screen the
    // first call keeps the empty rectangles. Documented behaviour, kept: no phone is that size.
    GlSkrGUIRects r;
    r.RecalculateGUIRects(100, 100);
    EXPECT_EQ(r.tuneRect, engine::Rect{});
}

TEST(GlSkrGUIRects, SameSizeKeepsRectanglesAndRotationRecomputesAll) {
    GlSkrGUIRects r;
    r.RecalculateGUIRects(1280, 720);
    // Scribble on a field: an unchanged size must not rebuild (the pass stays cheap).
    r.tuneRect = {1, 2, 3, 4};
    r.RecalculateGUIRects(1280, 720);
    EXPECT_EQ(r.tuneRect, (engine::Rect{1, 2, 3, 4}));
    // Turning the device to portrait rebuilds every rectangle from W = 720.
    r.RecalculateGUIRects(720, 1280);
    expectShowroomRects(r, kShowroomCases[3]);
}

TEST(GlSkrGUIRects, ReadsTheCurrentScreen) {
    engine::testing::Harness h({.width = 1920, .height = 1080});
    GlSkrGUIRects r;
    r.RecalculateGUIRects();
    expectShowroomRects(r, kShowroomCases[1]);
    h.platform().setScreenSize(720, 1280);
    r.RecalculateGUIRects();
    expectShowroomRects(r, kShowroomCases[3]);
}

}  // namespace
