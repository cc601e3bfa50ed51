// Engine, gearbox, drag and base power: the arithmetic every race step stands on.
#include <gtest/gtest.h>

#include "car/air_resistance.h"
#include "car/car_engine.h"
#include "car/car_power.h"
#include "car_test_access.h"
#include "engine/core/log.h"

namespace {

TEST(CarTransmission, GearRatiosPerGear) {
    CarTransmission ct;
    struct Row {
        int gear;
        float ratio;
    };
    const Row rows[] = {{1, 13.5478f}, {2, 6.7739f}, {3, 4.5159f}, {4, 3.3870f},
                        {5, 2.7096f},  {6, 2.2580f}, {7, 1.9354f}};
    for (const Row& r : rows) EXPECT_NEAR(ct.GetGearRatio(r.gear), r.ratio, 1e-4f) << "gear " << r.gear;
    EXPECT_EQ(ct.GetGearRatio(0), 0.0f);
    EXPECT_EQ(ct.GetGearRatio(-1), 0.0f);
    // Gears above seventh use seventh's ratio, so a gear number that is too high still gives a
    // usable, non-zero result.
    EXPECT_EQ(ct.GetGearRatio(9), ct.GetGearRatio(7));
    EXPECT_EQ(ct.GetGearRatio(1000), ct.GetGearRatio(7));
}

// Engine speed from the wheels is 160 rpm per km/h divided by the gear: 175 km/h in seventh gives
// 175 * 160 / 7 = 4000. Neutral and negative gears give 0 whatever the road speed.
TEST(CarEngine, WheelRpmCancelsTheRatioFactor) {
    CarEngine e;
    EXPECT_FLOAT_EQ(e.GetRpmFromWheel(50.0f, 1), 8000.0f);
    EXPECT_FLOAT_EQ(e.GetRpmFromWheel(175.0f, 7), 4000.0f);
    EXPECT_FLOAT_EQ(e.GetRpmFromWheel(10.0f, 1), 1600.0f);  // 160 rpm per km/h in first
    EXPECT_FLOAT_EQ(e.GetRpmFromWheel(350.0f, 9), 8000.0f);  // above 7th uses 7th
    EXPECT_EQ(e.GetRpmFromWheel(120.0f, 0), 0.0f);
    EXPECT_EQ(e.GetRpmFromWheel(120.0f, -2), 0.0f);
}

// The curve is linear between its corner points: 500 rpm lies halfway between 1.3 at 0 and 13 at
// 1000, giving 7.15, and 8500 lies halfway between 18 and 5, giving 11.5. Below 0 the first value
// holds. At 9000 the curve still gives 5, and just above it the torque drops to 0.
TEST(CarEngine, TorqueCurveInterpolatesAndRemembersItsValue) {
    struct Row {
        float rpm;
        float torque;
    };
    const Row rows[] = {{-3.0f, 1.3f}, {0.0f, 1.3f},     {500.0f, 7.15f}, {1000.0f, 13.0f},
                        {3000.0f, 20.0f}, {7000.0f, 20.0f}, {8000.0f, 18.0f}, {8500.0f, 11.5f},
                        {9000.0f, 5.0f},  {9000.5f, 0.0f},  {20000.0f, 0.0f}};
    CarEngine e;
    for (const Row& r : rows) {
        // A value the curve does not give here, so the second check proves that the call stored
        // its result and did not just return it.
        e.torquePrivate = -1.0f;
        EXPECT_FLOAT_EQ(CarEngineTestAccess::TorqueCurve(e, r.rpm), r.torque) << "rpm " << r.rpm;
        EXPECT_FLOAT_EQ(e.torquePrivate, r.torque) << "rpm " << r.rpm;
    }
}

TEST(CarEngine, FreshEngineState) {
    CarEngine e;
    EXPECT_EQ(e.rpmFlywheel, 0.0f);
    // The stored curve value starts at 13, not 0. In neutral the engine climbs by ten times this
    // value, so the first open-throttle step from 0 rpm already gains 130.
    EXPECT_EQ(e.torquePrivate, 13.0f);
}

// A closed throttle returns before the curve is evaluated, so the 7 set here survives the call.
TEST(CarEngine, ClosedThrottleGivesNoTorqueAndKeepsTheCurveValue) {
    CarEngine e;
    e.torquePrivate = 7.0f;
    EXPECT_EQ(e.GetTorque(5000.0f, false, 3), 0.0f);
    EXPECT_EQ(e.torquePrivate, 7.0f);
}

// In neutral the returned torque is 0, but the curve value is still refreshed to 20, because the
// next flywheel step in neutral reads it to rev the engine.
TEST(CarEngine, NeutralEvaluatesTheCurveButDrivesNothing) {
    CarEngine e;
    EXPECT_EQ(e.GetTorque(5000.0f, true, 0), 0.0f);
    EXPECT_FLOAT_EQ(e.torquePrivate, 20.0f);
}

TEST(CarEngine, TorqueAtTheWheelsIsCurveTimesRatio) {
    CarEngine e;
    EXPECT_FLOAT_EQ(e.GetTorque(4980.0f, true, 1), 20.0f * e.ct.GetGearRatio(1));
    EXPECT_NEAR(e.GetTorque(4980.0f, true, 1), 270.96f, 0.01f);
}

// Each row: engine speed before the step, inputs, expected engine speed after it.
struct FlywheelRow {
    const char* what;
    float before;
    bool gasON;
    int gear;
    float speed;
    // Expected both as the return value and as the speed kept in the engine for the next step.
    float after;
};

TEST(CarEngine, FlywheelRows) {
    // At 10 km/h in first the wheels ask for 1600 rpm, and at 50 km/h in second for 50 * 160 / 2 =
    // 4000. First gear sheds only 20 rpm a step while above the wheels, where second sheds 300 and
    // locks on once the gap is 300 or less. Neutral gains 10 * 20 = 200 a step up to and including
    // 7700, and loses 500 above it.
    const FlywheelRow rows[] = {
        {"closed, below the floor: lifted", 450.0f, false, 3, 80.0f, 500.0f},
        {"closed, at the floor: falls", 500.0f, false, 0, 0.0f, 400.0f},
        {"closed, falls whatever the wheels do", 6000.0f, false, 2, 150.0f, 5900.0f},
        {"first gear above the wheels: slips", 6000.0f, true, 1, 10.0f, 5980.0f},
        {"first gear at the wheels: follows", 1600.0f, true, 1, 10.0f, 1600.0f},
        {"first gear below the wheels: follows", 1000.0f, true, 1, 10.0f, 1600.0f},
        {"second gear far above the wheels: sinks 300", 8000.0f, true, 2, 50.0f, 7700.0f},
        {"second gear within 300: follows", 4300.0f, true, 2, 50.0f, 4000.0f},
        {"second gear below the wheels: follows", 2000.0f, true, 2, 50.0f, 4000.0f},
        {"neutral revs by ten times the curve value", 7650.0f, true, 0, 0.0f, 7850.0f},
        {"neutral past 7700: limiter", 7850.0f, true, 0, 0.0f, 7350.0f},
        {"neutral at exactly 7700 still revs", 7700.0f, true, 0, 0.0f, 7900.0f},
    };
    for (const FlywheelRow& r : rows) {
        // Each step stores its result in the engine, so every row needs a fresh one.
        CarEngine e;
        e.rpmFlywheel = r.before;
        // Fixes the curve value that the neutral rows multiply by ten. No torque call runs here to
        // refresh it.
        e.torquePrivate = 20.0f;
        EXPECT_FLOAT_EQ(e.GetRpmFlywheel(r.speed, r.gasON, r.gear, 100.0f), r.after) << r.what;
        EXPECT_FLOAT_EQ(e.rpmFlywheel, r.after) << r.what;
    }
}

// With the throttle open, no flywheel rule applies to a negative gear, so the engine speed passes
// through unchanged.
TEST(CarEngine, NegativeGearWithThrottleReturnsTheOldSpeedUnstored) {
    CarEngine e;
    e.rpmFlywheel = 3000.0f;
    EXPECT_EQ(e.GetRpmFlywheel(40.0f, true, -1, 100.0f), 3000.0f);
    EXPECT_EQ(e.rpmFlywheel, 3000.0f);
}

// The floor row lifts a value below 500 to exactly 500, and the next closed step takes
// 100 off again because 500 is not below 500: a closed-throttle idle alternates 500/400.
TEST(CarEngine, ClosedThrottleIdleAlternatesAtTheFloor) {
    CarEngine e;
    e.rpmFlywheel = 550.0f;
    const float expected[] = {450.0f, 500.0f, 400.0f, 500.0f, 400.0f};
    for (float x : expected) EXPECT_EQ(e.GetRpmFlywheel(0.0f, false, 0, 100.0f), x);
}

// Neutral, throttle open, from a standstill: the engine climbs with the curve until the
// limiter throws it back, and then hunts just below and above 7700 for ever.
TEST(CarEngine, NeutralRevsIntoTheLimiter) {
    CarEngine e;
    float last = e.rpmFlywheel;
    bool limited = false;
    for (int step = 0; step < 400; ++step) {
        const float rpm = e.GetRpmFlywheel(0.0f, true, 0, 100.0f);
        e.GetTorque(rpm, true, 0);  // the car body's order: the curve value feeds the next step
        ASSERT_LE(rpm, 7900.0f) << "step " << step;
        // The limiter acts on the speed before the step, so the engine can overshoot 7700 once.
        // The curve never exceeds 20, so one step adds at most 200, which gives the 7900 bound
        // above.
        if (last > 7700.0f) {
            EXPECT_FLOAT_EQ(rpm, last - 500.0f) << "step " << step;
            limited = true;
        }
        last = rpm;
    }
    EXPECT_TRUE(limited);
    // The limiter fires only above 7700 and takes 500, so the speed cannot fall below 7200 once
    // the engine has reached it.
    EXPECT_GT(last, 7000.0f);
}

// Drag is 0.0007 times the square of the speed: 100 km/h gives 7, and three times the speed gives
// nine times the drag, 63.
TEST(AirResistance, QuadraticInSpeed) {
    AirResistance a;
    EXPECT_FLOAT_EQ(a.GetAirResistanceN(100.0f), 7.0f);
    EXPECT_FLOAT_EQ(a.GetAirResistanceN(300.0f), 63.0f);
    EXPECT_FLOAT_EQ(a.GetAirResistanceN(20.0f), 0.28f);
    EXPECT_EQ(a.GetAirResistanceN(0.0f), 0.0f);
}

TEST(CarPower, TableAndUnknownCar) {
    const float hp[] = {250, 265, 275, 300, 325, 350, 375, 400, 425, 435, 450};
    // Keeps the two expected errors below out of the test output. Captured lines are still counted
    // with the echo off, and it is turned on again at the end.
    engine::Log::setEcho(false);
    engine::Log::clearCaptured();
    for (int id = 0; id <= 10; ++id) EXPECT_EQ(CarPower::CarPowerHP(id), hp[id]) << "car " << id;
    EXPECT_EQ(engine::Log::count(engine::LogLevel::Error), 0);

    // A car outside 0 to 10 gets the power of car 0, and each such lookup logs one error naming
    // the id.
    EXPECT_EQ(CarPower::CarPowerHP(11), 250.0f);
    EXPECT_EQ(CarPower::CarPowerHP(-1), 250.0f);
    EXPECT_EQ(engine::Log::countContaining("Car power not defined for car: 11"), 1);
    EXPECT_EQ(engine::Log::countContaining("Car power not defined for car: -1"), 1);
    EXPECT_EQ(engine::Log::count(engine::LogLevel::Error), 2);
    engine::Log::setEcho(true);
}

}  // namespace
