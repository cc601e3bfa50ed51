// The opponent driver in a running race, and the line-up that chooses its car and power.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "car/car_power.h"
#include "engine/core/random.h"
#include "progress/database.h"
#include "progress/game_item.h"
#include "race/oponents.h"
#include "race_fixture.h"

namespace {

using racetest::Race;

// Checks the computer driver in two ways. The driver tests load a race through the Race fixture,
// advance it to chosen times or frame by frame, and read the opponent's car, flags and stored
// winner. The line-up tests need no scene: they seed the shared random generator, build a fresh
// Oponents and inspect the CarParameters it returns. Seeding has to come before the line-up is
// built, because the draws are compared with ranges or with the same draws repeated by hand.
TEST(OponentDriver, ChangesUpOnlyWhenTheLastStepWasStrictlyAboveTheThreshold) {
    Race r;
    ASSERT_TRUE(r.loaded);
    r.runTo(5.0);
    WholeCar& car = r.oponentCar();
    int changes = 0;
    // Holds the engine speed from before the frame about to run. The driver decides on that value,
    // so comparing a change with the RPM read after it would test the wrong step.
    float lastRpmFast = car.RPMFast;
    int lastGear = car.getGear();
    std::vector<float> speedsAtChange;
    while (!r.oponent()->finished && r.t() < 40.0) {
        r.h.runFrames(1);
        const int gear = car.getGear();
        // Leaving neutral is excluded by lastGear >= 1, since that change belongs to the start and
        // not to the RPM threshold.
        if (lastGear >= 1 && gear == lastGear + 1) {
            ++changes;
            EXPECT_GT(lastRpmFast, 7900.0f) << "changed up at " << lastRpmFast << " rpm, gear " << lastGear;
            speedsAtChange.push_back(car.speedKMH);
        } else if (lastGear >= 1 && lastGear < 7) {
            // Gear 7 is left out, so high revs there without a change are accepted.
            EXPECT_LE(lastRpmFast, 7900.0f) << "no change at " << lastRpmFast << " rpm in gear " << lastGear;
        }
        EXPECT_GE(gear, lastGear) << "the opponent never shifts down";
        EXPECT_LE(gear - lastGear, 1) << "one change per crossing";
        lastGear = gear;
        lastRpmFast = car.RPMFast;
    }
    // The loop also ends at 40 seconds, so a race that timed out has to fail here.
    ASSERT_TRUE(r.oponent()->finished);
    EXPECT_GE(changes, 3);
    // Gear g changes up once the speed passes 7900 / 8000 of the gear's table value (50 per gear).
    for (std::size_t i = 0; i < speedsAtChange.size(); ++i) {
        // Index 0 is the change from first to second: 7900 / 8000 * 50 * 1 = 49.375 km/h. The next
        // one is expected at 98.75.
        const float threshold = 7900.0f / 8000.0f * 50.0f * static_cast<float>(i + 1);
        EXPECT_NEAR(speedsAtChange[i], threshold, 2.0f) << "change into gear " << i + 2;
    }
}

// Pins the comparison as strictly greater: 7900 stays in gear, while the next float above it,
// about 7900.0005, changes up.
TEST(OponentDriver, ExactlyAtTheThresholdIsNoChange) {
    // The engine speed of the last step is held where the test puts it (the car itself is
    // frozen); the driver looks at it at the start of each step.
    const struct { float rpmFast; bool changesUp; } cases[] = {
        {7900.0f, false},
        {std::nextafter(7900.0f, 9000.0f), true},
        {7899.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rpmFast);
        Race r;
        ASSERT_TRUE(r.loaded);
        r.runTo(6.0);
        WholeCar& car = r.oponentCar();
        ASSERT_TRUE(r.oponent()->startBool);
        // Without the freeze the car's own step could overwrite the RPMFast set below before the
        // result means anything.
        car.PauseGame(true);
        const int gear = car.getGear();
        car.RPMFast = c.rpmFast;
        r.h.runFrames(1);  // one step
        EXPECT_EQ(car.getGear(), gear + (c.changesUp ? 1 : 0));
    }
}

TEST(OponentDriver, ReportsTheFinishOnceAndBrakesWithinHalfASecond) {
    // Over several seeds, so the random braking delay is seen across its range.
    for (std::uint64_t seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(seed);
        Race r({.seed = seed, .racesWon = 5});
        ASSERT_TRUE(r.loaded);
        r.runTo(5.0);  // the player stays in neutral: the opponent wins alone
        ASSERT_TRUE(r.h.runUntil([&] { return r.oponentZ() > 400.0f; }, 30.0));
        const double crossed = r.t();
        EXPECT_TRUE(r.oponent()->finishlineBool);
        EXPECT_TRUE(r.oponent()->finished);
        EXPECT_EQ(r.winner(), "OPONENT");
        EXPECT_FALSE(r.oponentCar().breaksON);
        // The longest delay is 0.5 s; the extra 0.021 allows one 0.02 s step plus a millisecond
        // for rounding.
        ASSERT_TRUE(r.h.runUntil([&] { return r.oponentCar().breaksON; }, 0.5 + 0.021));
        const double braked = r.t() - crossed;
        EXPECT_GE(braked, 0.0);
        EXPECT_LE(braked, 0.52);
        EXPECT_FALSE(r.oponentCar().gasON);
        // Beyond the line for many steps: still one report, still one braking sequence.
        r.h.store().setString("WINNER", "NOONE");
        // WINNER now holds a value the race did not report, so a second report would overwrite it
        // and be seen.
        r.h.runFrames(50);
        EXPECT_EQ(r.winner(), "NOONE") << "the finish was reported again";
        EXPECT_EQ(r.oponent()->runningSequences("StartBrakingAtFinishDelay"), 0);
    }
}

TEST(OponentDriver, PausingDuringTheFirstTwoSecondsDoesNotDelayTheGas) {
    Race r;
    ASSERT_TRUE(r.loaded);
    r.runTo(0.98);
    r.h.pressBack();  // the overlay's pause button is not up yet; the quit dialog pauses too
    EXPECT_TRUE(r.oponent()->pause);
    r.runTo(2.0);
    EXPECT_TRUE(r.oponentCar().gasON) << "the timed sequences keep counting while paused";
    // Sampled with the gas already on, so a car that was still being stepped would show different
    // revs a second later.
    const float rpm = r.oponentCar().RPM;
    r.runTo(3.0);
    EXPECT_FLOAT_EQ(r.oponentCar().RPM, rpm) << "but the car is not stepped";
}

// A shift at 4.7 s comes before GO. The opponent still takes first gear, but its brakes hold it at
// the line until RESTART puts it back in neutral with gas and brakes off.
TEST(OponentDriver, HeldAfterAFalseStartAndRevsAgainAfterTheRestart) {
    Race r;
    ASSERT_TRUE(r.loaded);
    r.shiftUpAt(4.7);
    r.runTo(6.0);
    EXPECT_EQ(r.oponentCar().getGear(), 1);
    EXPECT_TRUE(r.oponentCar().breaksON);
    EXPECT_NEAR(r.oponentZ(), 0.0f, 1e-3f);
    ASSERT_TRUE(r.h.press("RESTART"));
    const double restart = r.t();
    EXPECT_EQ(r.oponentCar().getGear(), 0);
    EXPECT_FALSE(r.oponentCar().breaksON);
    EXPECT_FALSE(r.oponentCar().gasON);
    EXPECT_TRUE(r.oponent()->startBool);
    // One step short of two seconds, so this and the next check pin the gas to a single step,
    // counted from the restart and not from the scene's start.
    r.runTo(restart + 1.98);
    EXPECT_FALSE(r.oponentCar().gasON);
    r.runTo(restart + 2.0);
    EXPECT_TRUE(r.oponentCar().gasON);
    EXPECT_EQ(r.oponentCar().getGear(), 0) << "revving in neutral never changes gear";
    r.runTo(restart + 5.02);
    EXPECT_EQ(r.oponentCar().getGear(), 1);
    r.runTo(restart + 7.0);
    EXPECT_GT(r.oponentZ(), 1.0f);
}

// --- line-up ---

GameItem part(int car, const char* type, float gain, const char* id) {
    GameItem g;
    g.itemID = id;
    g.autoID = car;
    g.type = type;
    g.performanceGain = gain;
    return g;
}

struct PowerCase {
    int racesWon;
    float low, high;  // factor range applied to the player's power
};

TEST(OponentLineUp, PowerFollowsThePlayersCarAndRacesWon) {
    engine::testing::Harness h;
    Database db;
    db.playerCar(3);
    // Unlocked for car 3: two performance parts count, the rest does not.
    db.addToListOfUnlockedItems(part(3, "parts", 5, "p1"));
    db.addToListOfUnlockedItems(part(3, "parts", 5, "p2"));
    db.addToListOfUnlockedItems(part(3, "engine", 40, "e1"));
    db.addToListOfUnlockedItems(part(3, "color", 0, "c1"));
    db.addToListOfUnlockedItems(part(4, "parts", 5, "other car"));
    // The 10 is 5 + 5 from p1 and p2. Counting the engine would make it 50, and counting car 4's
    // part 15.
    const float base = CarPower::CarPowerHP(3) + 10.0f;

    const PowerCase cases[] = {
        {0, 0.665f, 0.735f}, {1, 0.76f, 0.84f}, {2, 0.8075f, 0.8925f}, {3, 0.855f, 0.945f},
        {4, 0.9025f, 0.9975f}, {5, 0.95f, 1.05f}, {12, 0.95f, 1.05f}, {-1, 0.95f, 1.05f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.racesWon);
        h.store().setInt("RACES_WON", c.racesWon);
        // Reseeding per case keeps a result independent of the cases before it.
        engine::Random::seed(77);
        float lo = 1e9f, hi = 0.0f;
        double sum = 0.0;
        const int n = 2000;
        for (int i = 0; i < n; ++i) {
            Oponents lineUp;
            const float p = lineUp.GetOponent().power;
            lo = std::min(lo, p);
            hi = std::max(hi, p);
            sum += p;
        }
        EXPECT_GE(lo, base * c.low - 1e-3f);
        EXPECT_LE(hi, base * c.high + 1e-3f);
        // Spread across the whole range, centred on the factor.
        EXPECT_LT(lo, base * (c.low + 0.005f));
        EXPECT_GT(hi, base * (c.high - 0.005f));
        // For an even spread 0.1 wide, the mean of 2000 draws strays by roughly 0.0006, so 0.003
        // leaves ample room.
        EXPECT_NEAR(sum / n, base * (c.low + c.high) / 2.0, base * 0.003);
    }
}

TEST(OponentLineUp, DrawsModelColourDecalSpoilerThenPowerFromTheGameStream) {
    engine::testing::Harness h;
    h.store().setInt("RACES_WON", 5);
    Database db;
    for (std::uint64_t seed : {1u, 99u, 12345u}) {
        engine::Random::seed(seed);
        Oponents lineUp;
        const CarParameters got = lineUp.GetOponent();
        // The same draws by hand, in the stated order.
        engine::Random::seed(seed);
        // The draws share one stream, so swapping, adding or dropping one shifts the values after
        // it. The integer upper bound is exclusive: range(0, 10) gives 0 to 9.
        const int car = engine::Random::range(0, 10);
        const int colourOf = engine::Random::range(0, 10);
        const int decal = engine::Random::range(0, 7);
        const int spoiler = engine::Random::range(0, 6);
        const float factor = engine::Random::range(0.95f, 1.05f);
        EXPECT_EQ(got.carID, car);
        EXPECT_EQ(got.carColor, db.DefaultCarColor(colourOf));
        EXPECT_EQ(got.decal, decal);
        EXPECT_EQ(got.spoiler, spoiler);
        // No player car or parts were set here, so the base is car 0's plain power.
        EXPECT_FLOAT_EQ(got.power, CarPower::CarPowerHP(0) * factor);
        EXPECT_TRUE(got.oponent);
        EXPECT_TRUE(got.active && got.sound && got.fixLeftRight && got.coliders && got.lights);
        EXPECT_FALSE(got.blower);
        EXPECT_EQ(got.position, engine::Vec3(0.0f));
    }
}

// What the race scene's preview reads ahead is the car the start then draws, and foreseeing
// it draws nothing from the game's stream (a race would otherwise meet another opponent).
TEST(OponentLineUp, TheForeseenCarIsTheNextOneDrawnAndDrawsNothing) {
    engine::testing::Harness h;
    for (std::uint64_t seed : {1u, 99u, 12345u, 777u}) {
        engine::Random::seed(seed);
        Oponents lineUp;
        const CarParameters foreseen = lineUp.foreseen();
        const CarParameters drawn = lineUp.GetOponent();
        EXPECT_EQ(foreseen.carID, drawn.carID) << seed;
        EXPECT_EQ(foreseen.carColor, drawn.carColor) << seed;
        EXPECT_EQ(foreseen.decal, drawn.decal) << seed;
        EXPECT_FLOAT_EQ(foreseen.power, drawn.power) << seed;
    }
}

TEST(OponentLineUp, RangesOfTheRandomChoices) {
    engine::testing::Harness h;
    engine::Random::seed(2024);
    std::set<int> cars, decals, spoilers;
    int colourDiffers = 0;
    Database db;
    const int n = 3000;
    for (int i = 0; i < n; ++i) {
        Oponents lineUp;
        const CarParameters c = lineUp.GetOponent();
        cars.insert(c.carID);
        decals.insert(c.decal);
        spoilers.insert(c.spoiler);
        // Adds one when the colour is not the model's own. A colour tied to the model would leave
        // the count at zero.
        colourDiffers += !(db.DefaultCarColor(c.carID) == c.carColor);
    }
    EXPECT_EQ(cars, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9})) << "car 10 never races as the opponent";
    EXPECT_EQ(decals, (std::set<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(spoilers, (std::set<int>{0, 1, 2, 3, 4, 5}));
    // Colour drawn apart from the model: most opponents wear another car's factory colour.
    EXPECT_GT(colourDiffers, n / 2);
}

}  // namespace
