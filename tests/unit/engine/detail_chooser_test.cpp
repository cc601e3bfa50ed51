// The automatic detail level, driven by a renderer whose frame cost at each level the test
// sets: frames are fed to the chooser in simulated time, as the frame loop feeds it the
// presents' intervals.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/detail_chooser.h"

using namespace engine;

namespace {

class CostRenderer : public Renderer {
public:
    CostRenderer(double highMs, double lowMs, double scaledMs = 1e9) : highMs(highMs), lowMs(lowMs), scaledMs(scaledMs) {}
    void renderFrame(const World&, const std::vector<GuiRecord>&, int, int) override {}
    void setDetail(DetailLevel l) override {
        changes += l != level;
        level = l;
    }
    void setViewScale(float s) override {
        changes += s != scale;
        scale = s;
    }
    double cost() const {
        if (level == DetailLevel::High) return highMs;
        return scale < 1.0f ? std::min(scaledMs, 1000.0) : lowMs;
    }
    double highMs, lowMs, scaledMs;
    DetailLevel level = DetailLevel::High;
    float scale = 1.0f;
    int changes = 0;
};

// Runs frames for `seconds` of simulated time; returns the time of the last level change
// (or -1), measured from the start of this run.
double run(AutoDetail& a, CostRenderer& r, double seconds, bool open) {
    double t = 0, lastChange = -1;
    while (t < seconds) {
        const double ms = r.cost();
        t += ms / 1000.0;
        if (a.frame(ms, open)) lastChange = t;
    }
    return lastChange;
}

}  // namespace

TEST(DetailChooser, SettlesWithinTwoSecondsOnTheLevelTheMachineKeepsUpWith) {
    struct Case {
        double highMs, lowMs, scaledMs;
        int start;
        DetailLevel settled;
        float scale;
        double within;  // seconds
    } cases[] = {
        {25.0, 12.0, 10.0, 0, DetailLevel::Low, 1.0f, 2.0},   // high misses: down at once
        {40.0, 15.0, 10.0, 0, DetailLevel::Low, 1.0f, 2.0},
        {12.0, 8.0, 6.0, 0, DetailLevel::High, 1.0f, 2.0},    // high keeps up, not well under: stays
        {16.0, 15.0, 9.0, 1, DetailLevel::Low, 1.0f, 2.0},    // remembered low, not well under: stays
        {25.0, 12.0, 10.0, 1, DetailLevel::Low, 1.0f, 2.0},
        {40.0, 28.0, 18.0, 0, DetailLevel::Low, AutoDetail::kScaledView, 2.0},   // low misses too: the scaled view pays
        {40.0, 28.0, 17.0, 2, DetailLevel::Low, AutoDetail::kScaledView, 2.0},   // remembered
        {30.0, 18.0, 13.0, 0, DetailLevel::Low, AutoDetail::kScaledView, 2.0},   // low just over the budget is a miss
        {30.0, 16.0, 13.0, 0, DetailLevel::Low, 1.0f, 2.0},   // and just under it is not
        // The stretch costs more than the pixels save: tried, taken back after its first half second.
        {40.0, 28.0, 29.0, 0, DetailLevel::Low, 1.0f, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.highMs << "/" << c.lowMs << "/" << c.scaledMs << " from " << c.start);
        CostRenderer r(c.highMs, c.lowMs, c.scaledMs);
        AutoDetail a(r);
        a.setAuto(c.start);
        const double settledAt = run(a, r, c.within, true);
        EXPECT_LE(settledAt, c.within);
        EXPECT_EQ(r.level, c.settled);
        EXPECT_EQ(r.scale, c.scale);
        EXPECT_EQ(run(a, r, 20.0, true), -1) << "changed again after settling";
        EXPECT_EQ(r.level, c.settled);
        EXPECT_EQ(r.scale, c.scale);
    }
}

TEST(DetailChooser, StepsUpOnlyAfterThreeSecondsWellUnderBudget) {
    CostRenderer r(14.0, 6.0);  // the machine got faster: low is well under the budget
    AutoDetail a(r);
    a.setAuto(1);
    EXPECT_EQ(run(a, r, 3.0, true), -1);  // 0.5 s to fill the window, then 3 s under
    EXPECT_EQ(r.level, DetailLevel::Low);
    run(a, r, 1.0, true);
    EXPECT_EQ(r.level, DetailLevel::High);
    EXPECT_EQ(run(a, r, 20.0, true), -1);

    // A short spike (a loading hitch) is not a sustained miss.
    CostRenderer s(14.0, 6.0);
    AutoDetail b(s);
    b.setAuto(0);
    for (int i = 0; i < 600; ++i) EXPECT_FALSE(b.frame(i % 60 == 0 ? 120.0 : 14.0, true));
    EXPECT_EQ(s.level, DetailLevel::High);
}

TEST(DetailChooser, NeverChangesWhileClosedAndAsksAfreshWhenOpened) {
    CostRenderer r(12.0, 8.0);
    AutoDetail a(r);
    a.setAuto(0);
    run(a, r, 2.0, true);
    ASSERT_EQ(r.level, DetailLevel::High);
    const int changes = r.changes;
    r.highMs = 45.0;  // the countdown's frames turn slow: no change until the chooser may
    EXPECT_EQ(run(a, r, 10.0, false), -1);
    EXPECT_EQ(r.changes, changes);
    EXPECT_EQ(r.level, DetailLevel::High);
    // Opened again (the next showroom): the slow frames timed while closed are not counted,
    // the fresh ones step down within the window.
    const double at = run(a, r, 2.0, true);
    EXPECT_GT(at, 0.4);
    EXPECT_LE(at, 2.0);
    EXPECT_EQ(r.level, DetailLevel::Low);
}

TEST(DetailChooser, AStepDownThatDoesNotPayIsTakenBackAndNotTriedAgain) {
    // Three steps; the third costs more than the second (a scaled view whose stretch pass
    // costs more than the pixels it saves).
    const double cost[3] = {30.0, 24.0, 26.0};
    DetailChooser c(3, 0);
    int step = 0, visits[3] = {0, 0, 0};
    double t = 0;
    for (int last = -1; t < 30.0; last = step) {
        step = c.frame(cost[step], true);
        t += cost[step] / 1000.0;
        if (step != last) ++visits[step];
    }
    EXPECT_EQ(step, 1);
    EXPECT_EQ(visits[2], 1);  // tried once, barred

    // A step up that misses again: the next step up waits twice as long.
    const double flip[2] = {25.0, 9.0};
    DetailChooser d(2, 0);
    std::vector<double> ups;
    step = 0;
    t = 0;
    while (t < 30.0) {
        const int was = step;
        step = d.frame(flip[step], true);
        t += flip[step] / 1000.0;
        if (was == 1 && step == 0) ups.push_back(t);
    }
    ASSERT_GE(ups.size(), 2u);
    EXPECT_LE(ups.size(), 3u);
    EXPECT_GE(ups[1] - ups[0], 6.0);
}

TEST(DetailChooser, ANoisyMomentBarsNeitherLowNorTheScaledViewForLong) {
    // The countdown's frames grow heavier just as LOW comes in (the opponent's burnout): LOW's
    // first half second measures slower than HIGH did. LOW is cheaper by what it draws, so it
    // is not judged and never taken back to HIGH; the scaled view, tried on those misses and
    // costing more than it saves here, is.
    CostRenderer r(30.0, 15.0, 40.0);
    AutoDetail a(r);
    a.setAuto(0);
    double t = 0, lowSince = -1;
    bool highAgain = false;
    while (t < 6.0) {
        if (r.level == DetailLevel::Low && lowSince < 0) lowSince = t;
        const double ms = lowSince >= 0 && t - lowSince < 0.5 ? 32.0 : r.cost();
        t += ms / 1000.0;
        a.frame(ms, true);
        highAgain = highAgain || (lowSince >= 0 && r.level == DetailLevel::High);
    }
    EXPECT_FALSE(highAgain);
    EXPECT_EQ(r.level, DetailLevel::Low);
    EXPECT_EQ(r.scale, 1.0f);

    // The scaled view measured no faster once (a busy moment): taken back and barred for that
    // countdown only; the next one tries it again and keeps it where it pays.
    CostRenderer s(30.0, 20.0, 21.0);
    AutoDetail b(s);
    b.setAuto(1);
    run(b, s, 3.0, true);
    ASSERT_EQ(s.scale, 1.0f);
    run(b, s, 5.0, false);  // the run
    s.scaledMs = 12.0;
    EXPECT_GT(run(b, s, 2.0, true), 0);
    EXPECT_EQ(s.level, DetailLevel::Low);
    EXPECT_EQ(s.scale, AutoDetail::kScaledView);

    // A step down the close came before judging (GO within its first half second) is not
    // judged on the next scene's frames against the old scene's.
    CostRenderer u(30.0, 20.0, 12.0);
    AutoDetail c(u);
    c.setAuto(1);
    for (int i = 0; i < 1000 && u.scale == 1.0f; ++i) c.frame(u.cost(), true);
    ASSERT_EQ(u.scale, AutoDetail::kScaledView);
    for (int i = 0; i < 10; ++i) c.frame(u.cost(), true);  // 0.12 s of the scaled view, then GO
    run(c, u, 5.0, false);
    u.scaledMs = 19.5;  // the next countdown is heavier everywhere
    EXPECT_EQ(run(c, u, 3.0, true), -1);
    EXPECT_EQ(u.scale, AutoDetail::kScaledView);
}
