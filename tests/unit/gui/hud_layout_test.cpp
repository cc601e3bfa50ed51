// The race overlay's layout and its small rules, on the two common landscape screens.
// Expected rectangles worked out by hand from the overlay's fractions of W.
#include <gtest/gtest.h>

#include <string>

#include "layout_expect.h"
#include "race/hud_layout.h"

namespace {

using engine::Rect;

struct HudCase {
    float W, H;
    Rect pause, resume, quitBox, yes, no, startedEarlier, restart;
    Rect up, down, gauge, light, readout, countdown;
    engine::Vec2 pivot;
    int dialogFont, readoutFont;
};

const HudCase kHudCases[] = {
    {1280, 720,
     {0, 0, 128, 128}, {492.8f, 286.4f, 294.4f, 147.2f},
     {356.48f, 198.72f, 567.04f, 230.4f},
     {400.384f, 310.08f, 199.68f, 99.84f}, {679.936f, 310.08f, 199.68f, 99.84f},
     {202.24f, 218.56f, 875.52f, 282.88f}, {424, 307.8528f, 432, 148.992f},
     {729.6f, 464, 256, 256}, {294.4f, 464, 256, 256}, {512, 464, 256, 256},
     {624, 620, 32, 32}, {1170.176f, 0, 99.84f, 99.84f}, {540.16f, 144, 199.68f, 199.68f},
     {640, 592}, 64, 89},
    {1920, 1080,
     {0, 0, 192, 192}, {739.2f, 429.6f, 441.6f, 220.8f},
     {534.72f, 298.08f, 850.56f, 345.6f},
     {600.576f, 465.12f, 299.52f, 149.76f}, {1019.904f, 465.12f, 299.52f, 149.76f},
     {303.36f, 327.84f, 1313.28f, 424.32f}, {636, 461.7792f, 648, 223.488f},
     {1094.4f, 696, 384, 384}, {441.6f, 696, 384, 384}, {768, 696, 384, 384},
     {936, 930, 48, 48}, {1755.264f, 0, 149.76f, 149.76f}, {810.24f, 216, 299.52f, 299.52f},
     {960, 888}, 96, 134},
};

TEST(HudLayout, EveryRectangleOnCommonScreens) {
    for (const auto& c : kHudCases) {
        SCOPED_TRACE(::testing::Message() << c.W << " x " << c.H);
        const HudLayout l = HudLayout::compute(c.W, c.H);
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
        for (float H : {W * 0.5625f, W * 1.7777778f}) {
            const HudLayout l = HudLayout::compute(W, H);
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
    const struct { float rpm; int rating; } cases[] = {
        {0, hud::kBad},        {6999, hud::kBad},     {7000, hud::kGood},
        {7799, hud::kGood},    {7800, hud::kPerfect}, {8199, hud::kPerfect},
        {8200, hud::kBad},     {12000, hud::kBad},
    };
    for (const auto& c : cases) EXPECT_EQ(hud::shiftRating(c.rpm), c.rating) << c.rpm << " rpm";
}

TEST(HudRules, ShiftLightStaysGreenWhenOverRevved) {
    EXPECT_EQ(hud::shiftLight(6999), hud::Light::Red);
    EXPECT_EQ(hud::shiftLight(7000), hud::Light::Yellow);
    EXPECT_EQ(hud::shiftLight(7799), hud::Light::Yellow);
    EXPECT_EQ(hud::shiftLight(7800), hud::Light::Green);
    EXPECT_EQ(hud::shiftLight(8200), hud::Light::Green);
}

TEST(HudRules, NeedleAngles) {
    EXPECT_EQ(hud::needleAngle(0.0f / 9000.0f), 25);
    EXPECT_EQ(hud::needleAngle(4500.0f / 9000.0f), 179);
    EXPECT_EQ(hud::needleAngle(9000.0f / 9000.0f), 333);
    EXPECT_EQ(hud::needleAngle(11000.0f / 9000.0f), 333);  // clamped at the end of the dial
    EXPECT_EQ(hud::needleAngle(-0.2f), 25);
    // The trembling idle needle stays within 52..58 degrees.
    EXPECT_EQ(hud::needleAngle(0.09f), 52);
    EXPECT_EQ(hud::needleAngle(0.11f), 58);
    EXPECT_TRUE(hud::needleTrembles(1099, false));
    EXPECT_FALSE(hud::needleTrembles(1100, false));
    EXPECT_FALSE(hud::needleTrembles(0, true));  // throttle open: the needle follows the engine
}

TEST(HudRules, ReadOut) {
    EXPECT_EQ(hud::speedFigure(100.0f, false), 62);   // 100 / 1.6 = 62.5, truncated
    EXPECT_EQ(hud::speedFigure(100.9f, true), 100);
    EXPECT_EQ(hud::speedFigure(1.7f, false), 0);      // trunc(1) / 1.6 -> 0
    std::string out;
    hud::writeReadout(out, 62, "MPH", 0, " GEAR", "");
    EXPECT_EQ(out, "62 MPH\nN GEAR\n");
    hud::writeReadout(out, 241, "km/h", 7, " BRZINA", "\nPERFECT\nSHIFT");
    EXPECT_EQ(out, "241 km/h\n7 BRZINA\n\nPERFECT\nSHIFT");
}

}  // namespace
