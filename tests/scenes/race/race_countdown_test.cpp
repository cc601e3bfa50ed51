// Scene start and the ready-set-go countdown of a race, at the precision of one fixed step:
// what holds just before each moment of the countdown and what holds at it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "car/menu_music.h"
#include "engine/audio/audio.h"
#include "race_fixture.h"

namespace {

using racetest::Race;
using racetest::RaceSetup;

TEST(RaceStart, EveryTrackResetsTheWinnerAndLinesUpBothCars) {
    for (const char* scene : {"CITY", "CANAL", "TUNEL"}) {
        SCOPED_TRACE(scene);
        Race r({.scene = scene, .winnerBefore = "PLAYER"});
        ASSERT_TRUE(r.loaded);
        ASSERT_NE(r.player(), nullptr);
        ASSERT_NE(r.oponent(), nullptr) << "the Oponent must be reachable through SCRIPT";
        EXPECT_EQ(r.winner(), "NOONE");
        ASSERT_NE(r.car().Car, nullptr);
        ASSERT_NE(r.oponentCar().Car, nullptr);
        const engine::Vec3 p = r.car().Car->transform().position();
        const engine::Vec3 o = r.oponentCar().Car->transform().position();
        EXPECT_FLOAT_EQ(p.x, 1.5f);
        EXPECT_FLOAT_EQ(o.x, -1.5f);
        EXPECT_NEAR(p.z, 0.0f, 1e-4f);
        EXPECT_NEAR(o.z, 0.0f, 1e-4f);
        EXPECT_FLOAT_EQ(r.player()->finishLineZ, 400.0f);
        EXPECT_FLOAT_EQ(r.oponent()->finishLineZ, 400.0f);
        EXPECT_FLOAT_EQ(r.oponent()->shiftAtRPM, 7900.0f);
        EXPECT_EQ(r.player()->playerGUI, PlayerGUI::none);
        ASSERT_NE(r.player()->cameraMirror, nullptr);
        EXPECT_FALSE(r.player()->cameraMirror->activeSelf());
        // A complete race scene loads without a single content error.
        for (const auto& line : r.h.log())
            EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
    }
}

TEST(RaceStart, MenuMusicStopsForTheRaceAndStartsAgainOnLeaving) {
    engine::testing::Harness h;
    racetest::registerScriptsOnce();
    h.store().setInt("MENU_MUSIC", 1);
    engine::GameObject* holder = h.world().createObject("menumusic");
    MenuMusic* music = holder->addComponent<MenuMusic>();
    h.world().keepAcrossScenes(holder);
    h.runFrames(1);
    music->StartMusic();
    ASSERT_TRUE(h.world().find("menumusic"));

    auto count = [&](engine::AudioCall::Kind kind) {
        int n = 0;
        for (const auto& c : h.audio()) n += c.kind == kind && c.path == "event:/menumusic";
        return n;
    };
    ASSERT_EQ(count(engine::AudioCall::Kind::Start), 1) << "the bank needs event:/menumusic";
    ASSERT_TRUE(h.loadScene("CITY"));
    EXPECT_EQ(count(engine::AudioCall::Kind::Stop), 1);
    // Quit at once; the result screen comes with the music back on.
    h.pressBack();
    h.runFrames(2);
    ASSERT_TRUE(h.press("YES"));
    ASSERT_TRUE(h.runUntilScene("TROPHEY", 2.0));
    EXPECT_EQ(count(engine::AudioCall::Kind::Start), 2);
}

// One moment of the countdown: what is true one step before it and what is true at it.
struct Moment {
    double at;
    const char* what;
    std::function<bool(Race&)> before;
    std::function<bool(Race&)> after;
};

TEST(RaceCountdown, EachStepHappensOnItsFixedStep) {
    Race r;
    ASSERT_TRUE(r.loaded);
    MyPlayer& p = *r.player();
    auto shows = [](Race& r, const std::shared_ptr<engine::Texture>& t) {
        MyPlayer& p = *r.player();
        if (!p.startTextureEnabled || p.shown_texture != t) return false;
        // ... and the repaint really draws it, as a square of 0.156 W at 0.2 H.
        const auto* rec = r.drawnAt(p.layout().countdown, engine::GuiRecord::Kind::Texture);
        return rec && rec->texture == t;
    };
    ASSERT_TRUE(p.ready_texture && p.set_texture && p.go_texture) << "countdown pictures";

    const Moment moments[] = {
        {1.5, "controls and mirror",
         [](Race& r) { return r.player()->playerGUI == PlayerGUI::none && !r.player()->cameraMirror->activeSelf(); },
         [](Race& r) { return r.player()->playerGUI == PlayerGUI::controls && r.player()->cameraMirror->activeSelf(); }},
        {2.0, "opponent revs",
         [](Race& r) { return !r.oponentCar().gasON; },
         [](Race& r) { return r.oponentCar().gasON && r.oponentCar().getGear() == 0; }},
        {3.0, "READY, throttle open, brakes off",
         [&](Race& r) { return !r.player()->startTextureEnabled && r.car().breaksON && !r.car().gasON; },
         [&](Race& r) { return shows(r, r.player()->ready_texture) && r.car().gasON && !r.car().breaksON; }},
        {4.0, "SET",
         [&](Race& r) { return shows(r, r.player()->ready_texture); },
         [&](Race& r) { return shows(r, r.player()->set_texture); }},
        {5.0, "GO",
         [&](Race& r) { return shows(r, r.player()->set_texture) && r.player()->startedcoorutine && !r.player()->racestarted; },
         [&](Race& r) { return shows(r, r.player()->go_texture) && !r.player()->startedcoorutine && r.player()->racestarted; }},
        {5.02, "opponent in first",
         [](Race& r) { return !r.oponent()->startBool && r.oponentCar().getGear() == 0; },
         [](Race& r) { return r.oponent()->startBool && r.oponentCar().getGear() == 1; }},
        {6.0, "picture hidden",
         [&](Race& r) { return shows(r, r.player()->go_texture); },
         [](Race& r) { return !r.player()->startTextureEnabled; }},
    };

    // At 0 s: the countdown runs and the player's car stands on its brakes.
    EXPECT_TRUE(p.startedcoorutine);
    EXPECT_TRUE(r.car().breaksON);
    EXPECT_FALSE(r.car().gasON);
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.what);
        r.runTo(m.at - 0.02);
        EXPECT_TRUE(m.before(r)) << "one step before " << m.at << " s";
        r.runTo(m.at);
        EXPECT_TRUE(m.after(r)) << "at " << m.at << " s";
    }
    // In neutral the whole countdown: nobody moved.
    EXPECT_NEAR(r.carZ(), 0.0f, 1e-4f);
    EXPECT_EQ(r.player()->playerGUI, PlayerGUI::controls);
}

// Gear changes around the false-start check at 4.8 s.
struct FalseStartCase {
    const char* name;
    std::vector<std::pair<double, int>> shifts;  // (time, +1 up / -1 down)
    bool falseStart;
};

TEST(RaceCountdown, OnlyTheGearHeldAtFourPointEightIsAFalseStart) {
    const FalseStartCase cases[] = {
        {"first gear at 4.7 s", {{4.7, +1}}, true},
        {"first gear at 4.78 s, the step before the check", {{4.78, +1}}, true},
        {"first gear at 4.8 s, in the GUI pass after the check", {{4.8, +1}}, false},
        {"first gear at 4.82 s", {{4.82, +1}}, false},
        {"first gear at 4.86 s", {{4.86, +1}}, false},
        {"up at 3.5 s and back to neutral at 4.5 s", {{3.5, +1}, {4.5, -1}}, false},
        {"up and down in the step before the check", {{4.76, +1}, {4.78, -1}}, false},
        {"first gear at 1.7 s", {{1.7, +1}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Race r;
        ASSERT_TRUE(r.loaded);
        for (auto [t, dir] : c.shifts) dir > 0 ? r.shiftUpAt(t) : r.shiftDownAt(t);
        r.runTo(4.78);
        EXPECT_NE(r.player()->playerGUI, PlayerGUI::startedEarlier);
        r.runTo(4.8);
        EXPECT_EQ(r.player()->playerGUI == PlayerGUI::startedEarlier, c.falseStart);
        r.runTo(5.2);
        if (c.falseStart) {
            // Both cars held on their brakes (the player's shift delay may reopen its
            // throttle, but the brakes hold it); the opponent is still given the start.
            EXPECT_TRUE(r.car().breaksON);
            EXPECT_TRUE(r.oponentCar().breaksON);
            EXPECT_FALSE(r.oponentCar().gasON);
            EXPECT_TRUE(r.oponent()->startBool);
            EXPECT_TRUE(r.control("YOU STARTED EARLIER"));
            EXPECT_TRUE(r.control("RESTART"));
            // (in first since 1.7 s, the player rolled off at READY until the brakes came on)
            r.runTo(7.0);
            const float z = r.carZ();
            r.runTo(8.0);
            EXPECT_NEAR(r.oponentZ(), 0.0f, 1e-3f) << "opponent stays at rest";
            EXPECT_FLOAT_EQ(r.carZ(), z) << "player held on the brakes";
            EXPECT_EQ(r.car().speedKMH, 0.0f);
        } else {
            EXPECT_EQ(r.player()->playerGUI, PlayerGUI::controls);
            if (r.car().getGear() == 0) r.shiftUpAt(5.4);
            r.runTo(6.5);
            EXPECT_GT(r.carZ(), 0.0f) << "a legal start drives off";
        }
    }
}

TEST(RaceCountdown, ThrottleReopensElevenStepsAfterALateChangeIntoFirst) {
    // A change into first inside the last 0.2 s: the car waits out its shift delay, and
    // starts driving whether or not GO has been shown by then.
    Race r;
    ASSERT_TRUE(r.loaded);
    r.shiftUpAt(4.86);
    EXPECT_FALSE(r.car().gasON);
    r.runTo(4.86 + 10 * 0.02);
    EXPECT_FALSE(r.car().gasON);
    r.runTo(4.86 + 11 * 0.02);
    EXPECT_TRUE(r.car().gasON);
}

TEST(RaceCountdown, PausingDuringTheCountdownRestartsItOnResume) {
    Race r;
    ASSERT_TRUE(r.loaded);
    r.runTo(3.98);
    r.tap(r.player()->layout().pauseButton);  // pressed on the step at 4.0 s
    ASSERT_EQ(r.player()->playerGUI, PlayerGUI::pause);
    EXPECT_TRUE(r.player()->pause);
    EXPECT_FALSE(r.player()->startedcoorutine);
    EXPECT_FALSE(r.player()->cameraMirror->activeSelf());
    EXPECT_TRUE(r.oponent()->pause);
    // Paused, nothing of the countdown happens, however long.
    r.runTo(9.0);
    EXPECT_FALSE(r.player()->racestarted);
    EXPECT_EQ(r.player()->shown_texture, r.player()->set_texture);  // SET came before the press

    r.tap(r.player()->layout().resumeButton);  // resume at 9.0 s
    const double resumed = r.t();
    EXPECT_EQ(r.player()->playerGUI, PlayerGUI::controls);
    EXPECT_FALSE(r.player()->pause);
    EXPECT_TRUE(r.player()->startedcoorutine);
    EXPECT_TRUE(r.car().breaksON) << "the new countdown brakes again at once";
    r.runTo(resumed + 2.98);
    EXPECT_TRUE(r.car().breaksON);
    EXPECT_EQ(r.player()->shown_texture, r.player()->set_texture);
    r.runTo(resumed + 3.0);
    EXPECT_FALSE(r.car().breaksON);
    EXPECT_TRUE(r.car().gasON);
    EXPECT_EQ(r.player()->shown_texture, r.player()->ready_texture);  // READY again
    r.runTo(resumed + 5.0);
    EXPECT_TRUE(r.player()->racestarted);
}

TEST(RaceCountdown, AfterARestartPausingNoLongerRestartsTheCountdown) {
    Race r;
    ASSERT_TRUE(r.loaded);
    r.shiftUpAt(4.7);  // false start
    r.runTo(5.5);
    ASSERT_EQ(r.player()->playerGUI, PlayerGUI::startedEarlier);
    ASSERT_TRUE(r.player()->racestarted);

    ASSERT_TRUE(r.h.press("RESTART"));
    const double restart = r.t();
    EXPECT_EQ(r.player()->playerGUI, PlayerGUI::none);
    EXPECT_EQ(r.car().getGear(), 0);
    EXPECT_NEAR(r.carZ(), 0.0f, 1e-4f);
    EXPECT_EQ(r.oponentCar().getGear(), 0);
    EXPECT_NEAR(r.oponentZ(), 0.0f, 1e-4f);
    EXPECT_TRUE(r.car().breaksON);
    r.runTo(restart + 1.5);
    EXPECT_EQ(r.player()->playerGUI, PlayerGUI::controls);

    // Pause at 4.0 s of the new countdown and resume a second later.
    r.runTo(restart + 3.98);
    r.tap(r.player()->layout().pauseButton);
    r.runTo(restart + 4.98);
    r.tap(r.player()->layout().resumeButton);
    const double resumed = r.t();
    // racestarted is still true from the first run: no new countdown, no brakes, the
    // engine keeps revving in neutral and GO never comes for the opponent.
    EXPECT_FALSE(r.player()->startedcoorutine);
    EXPECT_EQ(r.player()->runningSequences("Stoplight"), 0);
    EXPECT_FALSE(r.car().breaksON);
    EXPECT_TRUE(r.car().gasON);
    r.runTo(resumed + 6.0);
    EXPECT_EQ(r.oponentCar().getGear(), 0);
    // The player can still drive off; the race goes on from here.
    r.shiftUpAt(resumed + 6.2);
    r.runTo(resumed + 8.0);
    EXPECT_GT(r.carZ(), 1.0f);
}

// A pause or the quit dialog while a false start stands ends where it began: at the message
// and RESTART, with both cars held (the countdown waits for RESTART); the restart then runs a
// race both cars drive to its end.
TEST(RaceCountdown, AfterAFalseStartAPauseOrTheQuitDialogLeadsBackToRestart) {
    using engine::Key;
    const struct {
        const char* way;
        std::function<void(Race&)> leave;  // from the false-start message into a pause and out again
    } ways[] = {
        {"pause and resume buttons",
         [](Race& r) {
             r.tap(r.player()->layout().pauseButton);
             EXPECT_EQ(r.player()->playerGUI, PlayerGUI::pause);
             r.runTo(r.t() + 0.5);
             r.tap(r.player()->layout().resumeButton);
         }},
        {"the pad's Start twice",
         [](Race& r) {
             r.key(Key::PadStart);
             r.h.runFrames(1);
             EXPECT_EQ(r.player()->playerGUI, PlayerGUI::pause);
             r.runTo(r.t() + 0.5);
             r.key(Key::PadStart);
             r.h.runFrames(1);
         }},
        {"the back key, then NO",
         [](Race& r) {
             r.key(Key::Back);
             r.h.runFrames(1);
             EXPECT_EQ(r.player()->playerGUI, PlayerGUI::quit);
             r.runTo(r.t() + 0.5);
             r.tap(r.player()->layout().noButton);
         }},
    };
    // The message after GO, and the last 0.2 s of the countdown (the check has been made, GO not yet).
    for (double at : {5.5, 4.86}) {
        for (const auto& w : ways) {
            SCOPED_TRACE(std::string(w.way) + " at " + std::to_string(at) + " s");
            Race r;
            ASSERT_TRUE(r.loaded);
            r.shiftUpAt(4.7);
            r.runTo(at);
            ASSERT_EQ(r.player()->playerGUI, PlayerGUI::startedEarlier);
            w.leave(r);
            EXPECT_FALSE(r.player()->pause);
            EXPECT_EQ(r.player()->playerGUI, PlayerGUI::startedEarlier);
            // Held: a countdown run again would release the brakes at READY with the car in gear.
            r.runTo(r.t() + 4.0);
            ASSERT_EQ(r.player()->playerGUI, PlayerGUI::startedEarlier);
            EXPECT_NEAR(r.carZ(), 0.0f, 0.5f);
            EXPECT_NEAR(r.oponentZ(), 0.0f, 0.5f);
            ASSERT_TRUE(r.drawnAt(r.player()->layout().restartButton, engine::GuiRecord::Kind::Button));

            r.tap(r.player()->layout().restartButton);
            const double restart = r.t();
            // The new countdown shows no picture before its READY, none left from the one stopped.
            r.runTo(restart + 2.0);
            ASSERT_EQ(r.player()->playerGUI, PlayerGUI::controls);
            EXPECT_FALSE(r.drawnAt(r.player()->layout().countdown, engine::GuiRecord::Kind::Texture));
            r.shiftUpAt(restart + 5.06);  // just after the new GO
            float oponentFarthest = 0.0f;
            while (r.player() && r.t() < restart + 40.0) {
                oponentFarthest = std::max(oponentFarthest, r.oponentZ());
                r.driveFrame();
            }
            ASSERT_FALSE(r.player()) << "the race after the restart never ended";
            EXPECT_GT(oponentFarthest, 390.0f) << "the opponent was left on its brakes";
            EXPECT_EQ(r.winner(), "PLAYER");
            r.h.runUntilScene("TROPHEY", 2.0);
            EXPECT_EQ(r.h.world().activeSceneName(), "TROPHEY");
        }
    }
}

}  // namespace
