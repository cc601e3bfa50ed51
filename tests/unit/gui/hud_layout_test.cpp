// The race overlay's layout and its small rules, on the two common landscape screens.
#include <gtest/gtest.h>

#include <string>

#include "hud_screens.h"
#include "layout_expect.h"
#include "race/hud_layout.h"

namespace {

using engine::Rect;

// Checks the race overlay without a running game: HudLayout::compute turns a screen size into
// rectangles, and the hud functions turn engine speed, throttle, road speed and gear into a
// rating, a light, a needle angle and text. The layout is compared with a table of expected
// screens, then by relations that must hold at other sizes. The rules are probed on both sides of
// their limits, so moving a threshold by one rpm or changing truncation to rounding fails here.
TEST(HudLayout, EveryRectangleOnCommonScreens) {
    for (const HudScreen& c : kHudScreens) {
        SCOPED_TRACE(::testing::Message() << c.W << " x " << c.H);
        const HudLayout l = HudLayout::compute(static_cast<float>(c.W), static_cast<float>(c.H));
        EXPECT_TRUE(RectNear(l.pauseButton, c.pause)) << "pause";
        EXPECT_TRUE(RectNear(l.resumeButton, c.resume)) << "resume";
        EXPECT_TRUE(RectNear(l.quitBox, c.quitBox)) << "quit box";
        EXPECT_TRUE(RectNear(l.yesButton, c.yes)) << "YES";
        EXPECT_TRUE(RectNear(l.noButton, c.no)) << "NO";
        EXPECT_TRUE(RectNear(l.startedEarlierLabel, c.startedEarlier)) << "false-start label";
        EXPECT_TRUE(RectNear(l.restartButton, c.restart)) << "restart";
        EXPECT_TRUE(RectNear(l.shiftUpButton, c.up)) << "shift up";
        EXPECT_TRUE(RectNear(l.shiftDownButton, c.down)) << "shift down";
        EXPECT_TRUE(RectNear(l.gauge, c.gauge)) << "gauge";
        EXPECT_TRUE(RectNear(l.shiftLight, c.light)) << "shift light";
        EXPECT_TRUE(RectNear(l.readout, c.readout)) << "read-out";
        EXPECT_TRUE(RectNear(l.countdown, c.countdown)) << "countdown picture";
        EXPECT_NEAR(l.needlePivot.x, c.pivot.x, 1e-3f);
        EXPECT_NEAR(l.needlePivot.y, c.pivot.y, 1e-3f);
        EXPECT_EQ(l.dialogFontSize, c.dialogFont);
        EXPECT_EQ(l.readoutFontSize, c.readoutFont);
    }
}

TEST(HudLayout, GearButtonsMirrorEachOtherAboutTheGauge) {
    // Any width, any aspect: the down button is the up button's mirror image about the
    // screen's vertical centre line, and the needle turns about the dial's centre.
    for (float W : {800.0f, 1280.0f, 2400.0f}) {
        // A landscape and a portrait height for the same width: 800 gives 450 and about 1422.
        for (float H : {W * 0.5625f, W * 1.7777778f}) {
            const HudLayout l = HudLayout::compute(W, H);
            // Two centres are mirror images when they add up to the width: on 800, a centre at 100
            // needs its partner at 700. The tolerance grows with the width, 0.8 pixels here.
            EXPECT_NEAR(l.shiftDownButton.center().x + l.shiftUpButton.center().x, W, 1e-3f * W);
            EXPECT_EQ(l.shiftDownButton.y, l.shiftUpButton.y);
            EXPECT_NEAR(l.gauge.center().x, 0.5f * W, 1e-3f);
            EXPECT_NEAR(l.shiftUpButton.y + l.shiftUpButton.height, H, 1e-3f);  // on the bottom edge
            EXPECT_NEAR(l.gauge.center().x, l.needlePivot.x, 1e-3f);
            EXPECT_NEAR(l.gauge.center().y, l.needlePivot.y, 1e-3f);
        }
    }
}

TEST(HudRules, ShiftRatingBands) {
    // Each band includes its lower limit and excludes its upper one: good from 7000, perfect from
    // 7800, bad again from 8200.
    const struct { float rpm; int rating; } cases[] = {
        {0, hud::kBad},        {6999, hud::kBad},     {7000, hud::kGood},
        {7799, hud::kGood},    {7800, hud::kPerfect}, {8199, hud::kPerfect},
        {8200, hud::kBad},     {12000, hud::kBad},
    };
    for (const auto& c : cases) EXPECT_EQ(hud::shiftRating(c.rpm), c.rating) << c.rpm << " rpm";
}

// The light shares the limits 7000 and 7800 with shiftRating but has no upper one. At 8200 the
// rating is bad while the light is still green, so neither can be derived from the other.
TEST(HudRules, ShiftLightStaysGreenWhenOverRevved) {
    EXPECT_EQ(hud::shiftLight(6999), hud::Light::Red);
    EXPECT_EQ(hud::shiftLight(7000), hud::Light::Yellow);
    EXPECT_EQ(hud::shiftLight(7799), hud::Light::Yellow);
    EXPECT_EQ(hud::shiftLight(7800), hud::Light::Green);
    EXPECT_EQ(hud::shiftLight(8200), hud::Light::Green);
}

TEST(HudRules, NeedleAngles) {
    EXPECT_EQ(hud::needleAngle(0.0f / 9000.0f), 25);
    // The dial runs from 25 to 333 degrees, a span of 308, so half way is 25 + 154 = 179.
    EXPECT_EQ(hud::needleAngle(4500.0f / 9000.0f), 179);
    EXPECT_EQ(hud::needleAngle(9000.0f / 9000.0f), 333);
    EXPECT_EQ(hud::needleAngle(11000.0f / 9000.0f), 333);  // clamped at the end of the dial
    EXPECT_EQ(hud::needleAngle(-0.2f), 25);
    // The trembling idle needle stays within 52..58 degrees.
    EXPECT_EQ(hud::needleAngle(0.09f), 52);
    // The angle is truncated, not rounded: 25 + 0.11 * 308 = 58.88 gives 58.
    EXPECT_EQ(hud::needleAngle(0.11f), 58);
    // Trembling needs both an engine speed below 1100 and a closed throttle.
    EXPECT_TRUE(hud::needleTrembles(1099, false));
    EXPECT_FALSE(hud::needleTrembles(1100, false));
    EXPECT_FALSE(hud::needleTrembles(0, true));  // throttle open: the needle follows the engine
}

TEST(HudRules, ReadOut) {
    // The speed loses its fraction before the division and the result loses it again. The 1.7 case
    // proves the first step: 1.7 / 1.6 would give 1, but 1 / 1.6 gives 0.
    const struct { float kmh; bool inKmh; int figure; } speeds[] = {
        {100.0f, false, 62},  // 100 / 1.6 = 62.5, truncated (62 by the mile's 1.609 too)
        {16.0f, false, 10},   // exactly 10 by 1.6, 9 by 1.609
        {15.9f, false, 9},    // trunc(15) / 1.6
        {100.9f, true, 100},
        {1.7f, false, 0},     // trunc(1) / 1.6 -> 0
    };
    for (const auto& c : speeds)
        EXPECT_EQ(hud::speedFigure(c.kmh, c.inKmh), c.figure) << c.kmh << (c.inKmh ? " km/h" : " km/h in MPH");
    std::string out;
    // Gear 0 is written as N. The label brings its own leading space, and the last argument is
    // appended as it is.
    hud::writeReadout(out, 62, "MPH", 0, " GEAR", "");
    EXPECT_EQ(out, "62 MPH\nN GEAR\n");
    // The same string is passed again, so the old text must be replaced and not extended. The
    // blank line comes from the newline that opens the last argument.
    hud::writeReadout(out, 241, "km/h", 7, " BRZINA", "\nPERFECT\nSHIFT");
    EXPECT_EQ(out, "241 km/h\n7 BRZINA\n\nPERFECT\nSHIFT");
}

}  // namespace
