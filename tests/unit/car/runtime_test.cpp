// One car's fixed step without a scene: speed, gears, shift delay, pause, squeal
// condition and flame. The car has no model here, so only its state is stepped.
#include <gtest/gtest.h>

#include "car/whole_car.h"
#include "car_test_access.h"
#include "engine/core/random.h"
#include "engine/scene/game_object.h"

namespace {

using A = WholeCarTestAccess;

// Puts a car in the middle of a run without stepping it there. The shift delay, the brakes and the
// engine's stored curve value are left as they were, so a new car still has 13 as its curve value.
// The same car is returned for chaining.
WholeCar& prepared(WholeCar& c, float power, int gear, float speed, float rpm, bool gas) {
    A::power(c) = power;
    A::gear(c) = gear;
    c.speedKMH = speed;
    A::ce(c).rpmFlywheel = rpm;
    c.gasON = gas;
    return c;
}

TEST(WholeCar, FreshCarIsStoppedInNeutral) {
    WholeCar c;
    EXPECT_EQ(c.getGear(), 0);
    EXPECT_FALSE(c.gasON);
    EXPECT_FALSE(c.breaksON);
    EXPECT_EQ(c.speedKMH, 0.0f);
    EXPECT_EQ(c.Car, nullptr);
    EXPECT_FALSE(A::isshifting(c));
}

TEST(WholeCar, FirstGearLaunchStepOf250Hp) {
    WholeCar c;
    prepared(c, 250.0f, 1, 20.0f, 5000.0f, true);
    c.UpdateCarTransform();
    EXPECT_FLOAT_EQ(c.RPM, 4980.0f);
    EXPECT_FLOAT_EQ(A::ce(c).torquePrivate, 20.0f);
    // (270.96 * 250 / 300 - 0.28) * 0.0044
    EXPECT_NEAR(c.acceleration, 0.99228f, 2e-5f);
    EXPECT_NEAR(c.speedKMH, 20.99228f, 2e-5f);
    // Distance of the step: speed * 0.02 s * 0.22.
    EXPECT_FLOAT_EQ(c.speedTransform, c.speedKMH * 0.02f * 0.22f);
}

// At 100 km/h in second the wheels ask for exactly 8000 rpm, where the curve gives 18. The step is
// (18 * 6.7739 * 400 / 300 - 7) * 0.0044 = 0.68453, with 7 being the drag at 100 km/h.
TEST(WholeCar, SecondGearStepOf400HpFollowingTheWheels) {
    WholeCar c;
    prepared(c, 400.0f, 2, 100.0f, 8000.0f, true);
    c.UpdateCarTransform();
    EXPECT_FLOAT_EQ(c.RPM, 8000.0f);
    EXPECT_FLOAT_EQ(A::ce(c).torquePrivate, 18.0f);
    EXPECT_NEAR(c.acceleration, 0.68453f, 2e-5f);
    EXPECT_NEAR(c.speedKMH, 100.68453f, 2e-4f);
}

// Braking takes 2 km/h a step and stops at 0, so a car at 1 km/h does not roll backwards. The
// acceleration field holds the braking amount as a positive 2, and drops to 0 once the car stands
// still before the step.
TEST(WholeCar, BrakingAtOneKmhStopsThenHolds) {
    WholeCar c;
    prepared(c, 300.0f, 3, 1.0f, 3000.0f, true);
    c.breaksON = true;
    c.UpdateCarTransform();
    EXPECT_EQ(c.speedKMH, 0.0f);
    EXPECT_EQ(c.acceleration, 2.0f);
    c.UpdateCarTransform();
    EXPECT_EQ(c.speedKMH, 0.0f);
    EXPECT_EQ(c.acceleration, 0.0f);
}

// The loss is exactly 2 km/h. Drag at 200 km/h would be 28 and the throttle is open in fourth, yet
// neither enters the sum while the brakes are on.
TEST(WholeCar, BrakingIgnoresThrottleGearAndDrag) {
    WholeCar c;
    prepared(c, 450.0f, 4, 200.0f, 6000.0f, true);
    c.breaksON = true;
    c.UpdateCarTransform();
    EXPECT_FLOAT_EQ(c.speedKMH, 198.0f);
    EXPECT_EQ(c.acceleration, 2.0f);
}

// The car uses the same neutral rule as the engine alone: it revs past 7700, the limiter throws it
// back, and it never goes above 7900. The zero ratio of neutral keeps both speed and distance at 0
// throughout.
TEST(WholeCar, NeutralWithThrottleRevsButDoesNotMove) {
    WholeCar c;
    prepared(c, 450.0f, 0, 0.0f, 0.0f, true);
    float peak = 0.0f;
    for (int i = 0; i < 300; ++i) {
        c.UpdateCarTransform();
        peak = std::max(peak, c.RPM);
        ASSERT_EQ(c.speedKMH, 0.0f);
        ASSERT_EQ(c.speedTransform, 0.0f);
    }
    EXPECT_GT(peak, 7700.0f);
    EXPECT_LE(peak, 7900.0f);
}

// A change refused at either end must have no side effects: the throttle stays open and no shift
// delay begins. Only an accepted change closes the throttle and starts the delay.
TEST(WholeCar, GearChangesStayWithinNeutralAndSeventh) {
    WholeCar c;
    A::gear(c) = 7;
    c.gasON = true;
    c.shiftUP();
    EXPECT_EQ(c.getGear(), 7);
    EXPECT_TRUE(c.gasON);
    EXPECT_FALSE(A::isshifting(c));

    A::gear(c) = 0;
    c.shiftDOWN();
    EXPECT_EQ(c.getGear(), 0);
    EXPECT_TRUE(c.gasON);
    EXPECT_FALSE(A::isshifting(c));

    c.shiftUP();
    EXPECT_EQ(c.getGear(), 1);
    EXPECT_FALSE(c.gasON);
    EXPECT_TRUE(A::isshifting(c));
}

// Seventh cannot be set directly and is reached only by shifting up from sixth. A refused request
// leaves the car in its current gear, here fourth.
TEST(WholeCar, SetGearAcceptsOnlyNeutralToSixth) {
    struct Row {
        int request;
        int result;
    };
    const Row rows[] = {{0, 0}, {6, 6}, {3, 3}, {7, 4}, {-1, 4}, {100, 4}};
    for (const Row& r : rows) {
        WholeCar c;
        A::gear(c) = 4;
        c.setGear(r.request);
        EXPECT_EQ(c.getGear(), r.result) << "setGear(" << r.request << ")";
    }
}

// The throttle stays closed for the 11 steps after a change and reopens at the end of the
// 11th, whatever it was; a second change inside the delay does not lengthen it.
TEST(WholeCar, ShiftDelayOfElevenStepsNotLengthenedBySecondShift) {
    WholeCar c;
    prepared(c, 300.0f, 1, 30.0f, 5000.0f, true);
    c.shiftUP();
    for (int step = 1; step <= 11; ++step) {
        if (step == 6) {
            c.shiftUP();  // five steps after the first
            EXPECT_FALSE(c.gasON);
        }
        // The delay counts car steps, so steps 1 to 10 must end with the throttle shut and step 11
        // with it open. The second shift falls before step 6. Had it restarted the count, the
        // throttle would reopen only after step 16.
        c.UpdateCarTransform();
        if (step < 11) {
            EXPECT_FALSE(c.gasON) << "step " << step;
            EXPECT_TRUE(A::isshifting(c)) << "step " << step;
        }
    }
    EXPECT_TRUE(c.gasON);
    EXPECT_FALSE(A::isshifting(c));
    // The counter is back at 0, so the next shift gets its full 11 steps. Both shifts counted,
    // taking the car from first to third.
    EXPECT_EQ(A::timer(c), 0);
    EXPECT_EQ(c.getGear(), 3);
}

// The delay does not remember the throttle position. A car that was idling in neutral ends the
// change with the throttle open, so code that wants it shut must close it again after the delay.
TEST(WholeCar, ShiftDelayReopensAThrottleThatWasClosed) {
    WholeCar c;
    prepared(c, 300.0f, 0, 0.0f, 800.0f, false);
    c.shiftUP();
    for (int i = 0; i < 11; ++i) c.UpdateCarTransform();
    EXPECT_TRUE(c.gasON);
}

TEST(WholeCar, PauseFreezesEverything) {
    WholeCar c;
    prepared(c, 300.0f, 2, 60.0f, 5000.0f, true);
    // Pausing two steps into a shift delay puts the delay's counter under test along with the
    // speeds.
    c.shiftUP();
    c.UpdateCarTransform();
    c.UpdateCarTransform();
    const float speed = c.speedKMH, rpm = c.RPM, acc = c.acceleration, dist = c.speedTransform;
    const float fly = A::ce(c).rpmFlywheel;
    const int timer = A::timer(c);

    c.PauseGame(true);
    EXPECT_TRUE(A::pause(c));
    // Far more than the 11 steps of the delay, so a counter that still ran while paused would have
    // ended the shift.
    for (int i = 0; i < 50; ++i) c.UpdateCarTransform();
    EXPECT_EQ(c.speedKMH, speed);
    EXPECT_EQ(c.RPM, rpm);
    EXPECT_EQ(c.acceleration, acc);
    EXPECT_EQ(c.speedTransform, dist);
    EXPECT_EQ(A::ce(c).rpmFlywheel, fly);
    EXPECT_EQ(A::timer(c), timer);
    EXPECT_TRUE(A::isshifting(c));

    c.PauseGame(false);
    c.UpdateCarTransform();
    // The delay carries on from where it stopped instead of starting again.
    EXPECT_EQ(A::timer(c), timer + 1);
}

// Squealing needs more than 5 km/h together with either first gear or the brakes. Exactly 5 stays
// quiet, braking in neutral squeals, and second gear without brakes is quiet even at 200 km/h.
TEST(WholeCar, SquealCondition) {
    struct Row {
        int gear;
        bool brakes;
        float speed;
        bool squeal;
    };
    const Row rows[] = {
        {1, false, 5.0f, false}, {1, false, 5.01f, true}, {1, false, 120.0f, true},
        {3, true, 5.5f, true},   {0, true, 80.0f, true},  {3, true, 5.0f, false},
        {2, false, 6.0f, false}, {2, false, 200.0f, false}, {0, false, 50.0f, false},
    };
    for (const Row& r : rows) {
        WholeCar c;
        A::gear(c) = r.gear;
        c.breaksON = r.brakes;
        c.speedKMH = r.speed;
        EXPECT_EQ(A::squealCondition(c), r.squeal) << "gear " << r.gear << " brakes " << r.brakes << " speed " << r.speed;
    }
}

TEST(WholeCar, RpmFastOnlyForTheOpponent) {
    WholeCar player, rival;
    prepared(player, 300.0f, 2, 100.0f, 8000.0f, true);
    prepared(rival, 300.0f, 2, 100.0f, 8000.0f, true);
    A::isOponent(rival) = true;
    // A marker value the step could not produce, so finding it afterwards proves that the player's
    // field was not written.
    player.RPMFast = -5.0f;
    player.UpdateCarTransform();
    rival.UpdateCarTransform();
    EXPECT_EQ(player.RPMFast, -5.0f);
    // 100 km/h in second gives 100 * 80 = 8000. The step itself adds about half a km/h, so the
    // speed after it would give roughly 8040.
    EXPECT_FLOAT_EQ(rival.RPMFast, 8000.0f);  // from the speed before the step
}

// Flame: shown with chance 1/n for n = trunc(11 - rpm/1000) above 6000 rpm, in every step
// from 9000 up, and (our choice where the count goes negative) above 12000 as well.
TEST(WholeCar, FlameByEngineSpeed) {
    struct Row {
        float rpm;
        double low, high;  // expected share of steps with the flame shown
    };
    // Worked through: 6500 gives trunc(4.5) = 4 and a share near 0.25, 7500 gives 3 and about
    // 0.33, 8500 gives 2 and 0.5, and 9500 gives 1, which is every step. Over 2000 steps the
    // spread of a share is about 0.01, so the bands leave roughly five times that on each side.
    const Row rows[] = {{5000.0f, 0.0, 0.0},   {6000.0f, 0.0, 0.0},   {6500.0f, 0.2, 0.3},
                        {7500.0f, 0.28, 0.39}, {8500.0f, 0.44, 0.56}, {9500.0f, 1.0, 1.0},
                        {11500.0f, 1.0, 1.0},  {12000.0f, 1.0, 1.0},  {30000.0f, 1.0, 1.0}};
    // A fixed seed makes the shares the same in every run.
    engine::CosmeticRandom::seed(7);
    for (const Row& r : rows) {
        WholeCar c;
        engine::GameObject flame("plamen");
        A::flame(c) = &flame;
        A::gear(c) = 7;
        c.breaksON = true;  // keep the car still; the flame follows the engine speed alone
        int shown = 0;
        const int steps = 2000;
        for (int i = 0; i < steps; ++i) {
            // Set again before each step, because the step stores the lowered speed and the engine
            // would otherwise run down and leave the row's range.
            A::ce(c).rpmFlywheel = r.rpm + 100.0f;  // a closed throttle takes 100 off
            c.UpdateCarTransform();
            ASSERT_FLOAT_EQ(c.RPM, r.rpm);
            shown += flame.activeSelf() ? 1 : 0;
        }
        const double share = static_cast<double>(shown) / steps;
        EXPECT_GE(share, r.low) << "rpm " << r.rpm;
        EXPECT_LE(share, r.high) << "rpm " << r.rpm;
    }
}

// Looks never change a race: the flame draws from the cosmetic stream only.
TEST(WholeCar, FlameLeavesTheGameRandomStreamAlone) {
    // The first number drawn after this seed is the reference. If the flame took even one number
    // from the game stream, the draw at the end would be a later one.
    engine::Random::seed(99);
    const int untouched = engine::Random::range(0, 1000000);

    engine::Random::seed(99);
    WholeCar c;
    engine::GameObject flame("plamen");
    A::flame(c) = &flame;
    for (int i = 0; i < 200; ++i) {
        // The closed throttle brings this to 6900, where the flame shows with chance 1/4, so the
        // steps do reach the random choice.
        A::ce(c).rpmFlywheel = 7000.0f;
        c.UpdateCarTransform();
    }
    EXPECT_EQ(engine::Random::range(0, 1000000), untouched);
}

}  // namespace
