// The time slip's rules on hand-made step sequences whose answers are worked out on paper.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "race/time_slip.h"

namespace {

constexpr double kDt = 0.02;

// Feeds `standing` steps at rest, GO, `delay` more at rest, then steps of `perStep` units
// until the car is past `until`.
TimeSlip constantRun(double perStep, int standing, int delay, double until = 420.0) {
    TimeSlip s;
    s.reset(0.0, 400.0);
    double z = 0.0;
    for (int i = 0; i < standing; ++i) s.step(z, z);
    s.go();
    for (int i = 0; i < delay; ++i) s.step(z, z);
    while (z < until) {
        s.step(z, z + perStep);
        z += perStep;
    }
    return s;
}

TEST(TimeSlip, ConstantSpeedRunGivesTheWorkedOutFigures) {
    struct Case {
        double perStep;  // units per step
        int delay;       // steps from GO to the launch
    } cases[] = {{1.0, 11}, {0.7, 12}, {2.3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.perStep);
        const CarFigures f = constantRun(c.perStep, 5, c.delay).figures();
        EXPECT_NEAR(f.reaction, c.delay * kDt, 1e-12);
        const double marks[] = {18.288, 100.584, 201.168, 304.8, 400.0};
        for (int m = 0; m < 5; ++m) EXPECT_NEAR(f.et[m], marks[m] / c.perStep * kDt, 1e-9) << m;
        const double kmh = c.perStep / kDt / 0.22;  // what the read-out shows for that speed
        EXPECT_NEAR(f.eighthKmh, kmh, 1e-9);
        EXPECT_NEAR(f.trapKmh, kmh, 1e-9);
        EXPECT_NEAR(f.total(), f.reaction + f.et[4], 1e-12);
    }
}

TEST(TimeSlip, MarkMetExactlyAtAStepBoundaryBelongsToTheStepEndingThere) {
    // Two steps end exactly on the 1/8 mile; the next one is much faster. The mark is reached
    // at the end of the second step, at the second step's speed.
    TimeSlip s;
    s.reset(0.0, 400.0);
    s.go();
    const double eighth = TimeSlip::kMarkDistance[TimeSlip::kEighth];
    s.step(0.0, 100.0);
    s.step(100.0, eighth);
    s.step(eighth, eighth + 50.0);
    const CarFigures f = s.figures();
    EXPECT_DOUBLE_EQ(f.et[TimeSlip::kEighth], 2 * kDt);
    EXPECT_NEAR(f.eighthKmh, (eighth - 100.0) / kDt / 0.22, 1e-9);
    EXPECT_TRUE(std::isnan(f.et[TimeSlip::k1000ft]));
}

TEST(TimeSlip, FiguresNotReachedStayEmpty) {
    TimeSlip s;
    s.reset(0.0, 400.0);
    s.go();
    for (int i = 0; i < 10; ++i) s.step(0.0, 0.0);
    CarFigures f = s.figures();
    EXPECT_TRUE(std::isnan(f.reaction)) << "never launched";
    for (double et : f.et) EXPECT_TRUE(std::isnan(et));
    EXPECT_TRUE(std::isnan(f.trapKmh));
    EXPECT_FALSE(f.finished());

    s.step(0.0, 150.0);  // past 60 and 330 ft only
    f = s.figures();
    EXPECT_NEAR(f.reaction, 10 * kDt, 1e-12);
    EXPECT_FALSE(std::isnan(f.et[TimeSlip::k330ft]));
    EXPECT_TRUE(std::isnan(f.et[TimeSlip::kEighth]));
    EXPECT_TRUE(std::isnan(f.eighthKmh));
}

TEST(TimeSlip, CarStoppingBeforeGoStartsAgainFromWhereItStands) {
    // Rolling after a restart: it moves, stops at 3 units, then launches after GO. Distances
    // count from 3, the launch is the step after GO.
    TimeSlip s;
    s.reset(0.0, 400.0);
    s.step(0.0, 2.0);
    s.step(2.0, 3.0);
    s.step(3.0, 3.0);
    s.go();
    s.step(3.0, 3.0);
    double z = 3.0;
    for (int i = 0; i < 20; ++i, z += 1.0) s.step(z, z + 1.0);
    const CarFigures f = s.figures();
    EXPECT_NEAR(f.reaction, kDt, 1e-12);
    EXPECT_NEAR(f.et[TimeSlip::k60ft], 18.288 * kDt, 1e-9);
}

TEST(TimeSlip, UpshiftsAreKeptUntilTheLineAndBounded) {
    TimeSlip s;
    s.reset(0.0, 10.0);
    s.go();
    s.upshift(0, 1, 8500.0f, 1);
    s.upshift(1, 2, 7900.0f, 3);
    s.step(0.0, 20.0);  // over the line
    s.upshift(2, 3, 7000.0f, 2);
    ASSERT_EQ(s.shiftCount(), 2);
    EXPECT_EQ(s.shifts()[1].from, 1);
    EXPECT_EQ(s.shifts()[1].to, 2);
    EXPECT_EQ(s.shifts()[1].rating, 3);

    TimeSlip many;
    many.reset(0.0, 400.0);
    for (int i = 0; i < TimeSlip::kMaxShifts + 5; ++i) many.upshift(i % 7, i % 7 + 1, 7000.0f, 2);
    EXPECT_EQ(many.shiftCount(), TimeSlip::kMaxShifts);

    // A reset (the restart after a false start) forgets the old run's shifts.
    many.reset(0.0, 400.0);
    EXPECT_EQ(many.shiftCount(), 0);
}

}  // namespace
