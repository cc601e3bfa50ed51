// The end of a race: the finish line, the overlay going away, the exit to the result
// screen, and the quit dialog.
#include <gtest/gtest.h>

#include "race_fixture.h"

namespace {

using racetest::Race;

// Drives a plain race: first gear at GO, then up whenever the engine is in the perfect band.
void drive(Race& r) {
    r.shiftUpAt(5.0);
    while (r.player() && !r.player()->finished && r.t() < 40.0) r.driveFrame();
}

TEST(RaceFinish, PlayerFinishesStrictlyPastTheLineThenLeavesForTheResultScreen) {
    Race r;
    ASSERT_TRUE(r.loaded);
    r.shiftUpAt(5.0);
    // Watch every frame: the crossing is the first frame in which z > 400, never one at or before.
    double crossedAt = -1.0;
    while (r.t() < 40.0) {
        const float zBefore = r.carZ();
        const bool finishedBefore = r.player()->finished;
        r.driveFrame();
        if (!finishedBefore && r.player()->finished) {
            EXPECT_LE(zBefore, 400.0f);
            EXPECT_GT(r.carZ(), 400.0f);
            crossedAt = r.t();
            break;
        }
        ASSERT_FALSE(r.player()->finished);
        if (r.carZ() > 400.0f) ADD_FAILURE() << "past the line but not finished at " << r.t();
    }
    ASSERT_GT(crossedAt, 0.0) << "the player never finished";
    // A race of 11 to 16 s after GO.
    EXPECT_GT(crossedAt, 16.0);
    EXPECT_LT(crossedAt, 21.0);
    EXPECT_FALSE(r.player()->cameraMirror->activeSelf());
    const std::string winnerAtCrossing = r.winner();
    EXPECT_NE(winnerAtCrossing, "NOONE");

    // Within 0.2 s: overlay gone, throttle shut, brakes on.
    bool hudGone = false;
    while (r.t() < crossedAt + 0.2 + 1e-6) {
        if (r.player()->playerGUI == PlayerGUI::none) {
            hudGone = true;
            break;
        }
        r.h.runFrames(1);
    }
    ASSERT_TRUE(hudGone) << "overlay still up 0.2 s after the crossing";
    r.h.runFrames(1);
    EXPECT_TRUE(r.h.gui().empty());
    EXPECT_FALSE(r.car().gasON);
    EXPECT_TRUE(r.car().breaksON);

    // The exit is asked for exactly 3 s after the crossing, and only once.
    r.runTo(crossedAt + 2.98);
    EXPECT_FALSE(r.h.world().loadInProgress());
    r.runTo(crossedAt + 3.0);
    EXPECT_TRUE(r.h.world().loadInProgress());
    EXPECT_TRUE(r.h.runUntilScene("TROPHEY", 1.0));
    EXPECT_EQ(r.winner(), winnerAtCrossing);
}

TEST(RaceFinish, WinnerIsTheFirstCarOverTheLine) {
    const struct { int racesWon; const char* winner; } cases[] = {
        {0, "PLAYER"},   // a weak opponent (0.7 of the player's power)
    };
    for (const auto& c : cases) {
        Race r({.racesWon = c.racesWon});
        ASSERT_TRUE(r.loaded);
        drive(r);
        ASSERT_TRUE(r.player()->finished);
        EXPECT_EQ(r.winner(), c.winner);
        // The opponent arrives later and cannot take the record.
        ASSERT_TRUE(r.h.runUntil([&] { return r.oponent()->finished; }, 2.5));
        EXPECT_EQ(r.winner(), c.winner);
    }
}

TEST(RaceFinish, ShiftingLateLosesToAFullStrengthOpponent) {
    Race r({.racesWon = 5});
    ASSERT_TRUE(r.loaded);
    r.shiftUpAt(5.6);  // late off the line, and never past third
    r.h.runUntil([&] { return r.car().getGear() == 1 && r.car().RPM > 8900; }, 10);
    r.key(engine::Key::Up);
    r.h.runUntil([&] { return r.car().RPM > 8900; }, 10);
    r.key(engine::Key::Up);
    ASSERT_TRUE(r.h.runUntil([&] { return r.oponent()->finished; }, 40));
    EXPECT_EQ(r.winner(), "OPONENT");
    EXPECT_FALSE(r.player()->finished);
    // The opponent's report does not end the race for the player: still driving, overlay up.
    EXPECT_EQ(r.player()->playerGUI, PlayerGUI::controls);
    EXPECT_FALSE(r.h.world().loadInProgress());
    ASSERT_TRUE(r.runUntilPlayerBeyond(400.0f));
    r.h.runFrames(1);
    EXPECT_TRUE(r.player()->finished);
    EXPECT_EQ(r.winner(), "OPONENT");
}

TEST(RaceQuit, YesDuringTheCountdownLeavesNooneAndGoesToTheResultScreen) {
    for (double at : {0.5, 2.0, 4.0, 4.9}) {
        SCOPED_TRACE(at);
        Race r;
        ASSERT_TRUE(r.loaded);
        r.runTo(at - 0.02);
        r.h.pressBack();
        EXPECT_EQ(r.player()->playerGUI, PlayerGUI::quit);
        EXPECT_TRUE(r.player()->pause);
        EXPECT_TRUE(r.oponent()->pause);
        ASSERT_TRUE(r.h.press("YES"));
        EXPECT_EQ(r.player()->playerGUI, PlayerGUI::none);
        ASSERT_TRUE(r.h.runUntilScene("TROPHEY", 1.0));
        EXPECT_EQ(r.winner(), "NOONE");
    }
}

TEST(RaceQuit, NoResumesTheRace) {
    Race r;
    ASSERT_TRUE(r.loaded);
    r.shiftUpAt(5.0);
    r.runTo(7.0);
    r.h.pressBack();  // the car still moves in the fixed steps of this frame
    const float z = r.carZ();
    r.runTo(8.0);
    EXPECT_FLOAT_EQ(r.carZ(), z) << "paused behind the quit dialog";
    ASSERT_TRUE(r.h.press("NO"));
    EXPECT_EQ(r.player()->playerGUI, PlayerGUI::controls);
    r.h.runFrames(5);
    EXPECT_GT(r.carZ(), z);
}

}  // namespace

