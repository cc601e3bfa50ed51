// The race overlay through the GUI record: every rectangle on two screens, the dialogs,
// the shift ratings and their display, the read-out, the needle and the desktop keys.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/gui/gui.h"
#include "race_fixture.h"
#include "texts/gui_tekst.h"
#include "unit/gui/hud_screens.h"

namespace {

using engine::GuiRecord;
using engine::Rect;
using racetest::Race;

::testing::AssertionResult drawn(const Race& r, const char* what, const Rect& want, GuiRecord::Kind kind) {
    if (r.drawnAt(want, kind)) return ::testing::AssertionSuccess();
    auto f = ::testing::AssertionFailure();
    f << what << " not drawn at (" << want.x << ", " << want.y << ", " << want.width << ", " << want.height
      << "); the pass drew:";
    for (const auto& g : r.h.gui())
        f << "\n  kind " << static_cast<int>(g.kind) << " '" << g.text << "' (" << g.localRect.x << ", "
          << g.localRect.y << ", " << g.localRect.width << ", " << g.localRect.height << ")";
    return f;
}

const GuiRecord* readout(const Race& r) {
    return r.drawnAt(r.player()->layout().readout, GuiRecord::Kind::Label);
}

// The read-out's text, or a text no case expects when the pass drew none.
std::string readoutText(const Race& r) {
    const GuiRecord* g = readout(r);
    return g ? g->text : "<no read-out drawn>";
}

// Rotation of the needle's GUI matrix, in degrees clockwise on screen.
float needleDegrees(const Race& r) {
    const GuiRecord* needle = nullptr;
    for (const auto& g : r.h.gui())
        if (g.kind == GuiRecord::Kind::Texture && g.texture == r.player()->needle) needle = &g;
    if (!needle) return NAN;
    const float deg = std::atan2(needle->matrix[0][1], needle->matrix[0][0]) * 180.0f / 3.14159265f;
    return deg < 0 ? deg + 360.0f : deg;
}

// Freezes the player's car where it is so a test can set its engine speed and speed for
// the overlay; the controller and its overlay go on as usual.
void freezeCar(Race& r, float rpm, float kmh) {
    r.car().PauseGame(true);
    r.car().RPM = rpm;
    r.car().speedKMH = kmh;
}

TEST(RaceHud, EveryControlAndDialogAtItsRectangle) {
    for (const HudScreen& s : kHudScreens) {
        SCOPED_TRACE(::testing::Message() << s.W << " x " << s.H);
        {
            Race r({.width = s.W, .height = s.H});
            ASSERT_TRUE(r.loaded);
            r.runTo(3.0);  // controls up, READY shown
            EXPECT_TRUE(drawn(r, "shift up", s.up, GuiRecord::Kind::Button));
            EXPECT_TRUE(drawn(r, "shift down", s.down, GuiRecord::Kind::Button));
            EXPECT_TRUE(drawn(r, "gauge", s.gauge, GuiRecord::Kind::Texture));
            EXPECT_TRUE(drawn(r, "shift light", s.light, GuiRecord::Kind::Texture));
            EXPECT_TRUE(drawn(r, "read-out", s.readout, GuiRecord::Kind::Label));
            EXPECT_TRUE(drawn(r, "countdown picture", s.countdown, GuiRecord::Kind::Texture));
            EXPECT_TRUE(drawn(r, "pause", s.pause, GuiRecord::Kind::Button));
            ASSERT_TRUE(readout(r));
            EXPECT_EQ(readout(r)->fontSize, s.readoutFont);
            // The needle is the last thing drawn, over the gauge square, turned about its centre.
            ASSERT_FALSE(r.h.gui().empty());
            const GuiRecord& last = r.h.gui().back();
            EXPECT_EQ(last.texture, r.player()->needle);
            EXPECT_EQ(last.localRect, r.player()->layout().gauge);
            const engine::Vec4 pivot = last.matrix * engine::Vec4(s.W * 0.5f, s.H - 0.1f * s.W, 0, 1);
            EXPECT_NEAR(pivot.x, s.W * 0.5f, 1e-2f);
            EXPECT_NEAR(pivot.y, s.H - 0.1f * s.W, 1e-2f);

            // Pause: only the resume button (and no gear controls).
            r.tap(s.pause);
            EXPECT_TRUE(drawn(r, "resume", s.resume, GuiRecord::Kind::Button));
            EXPECT_FALSE(r.drawnAt(s.up, GuiRecord::Kind::Button));
            EXPECT_FALSE(r.drawnAt(s.pause, GuiRecord::Kind::Button));
            r.tap(s.resume);

            // Back key: the quit dialog alone, neither pause nor resume.
            r.h.pressBack();
            r.h.runFrames(1);
            ASSERT_EQ(r.player()->playerGUI, PlayerGUI::quit);
            EXPECT_TRUE(drawn(r, "QUIT?", s.quitBox, GuiRecord::Kind::Box));
            EXPECT_TRUE(drawn(r, "YES", s.yes, GuiRecord::Kind::Button));
            EXPECT_TRUE(drawn(r, "NO", s.no, GuiRecord::Kind::Button));
            ASSERT_TRUE(r.control("QUIT?") && r.control("YES"));
            EXPECT_EQ(r.control("QUIT?")->fontSize, s.dialogFont);
            EXPECT_EQ(r.control("YES")->fontSize, s.dialogFont);
            EXPECT_FALSE(r.drawnAt(s.pause, GuiRecord::Kind::Button));
            EXPECT_FALSE(r.drawnAt(s.resume, GuiRecord::Kind::Button));
            // Three controls and the focus ring, on NO: the dialog came from a key.
            EXPECT_EQ(r.h.gui().size(), 4u);
            ASSERT_NE(engine::Gui::focused(), nullptr);
            EXPECT_EQ(engine::Gui::focused()->text, "NO");
            // NO: back to the controls, unpaused.
            ASSERT_TRUE(r.h.press("NO"));
            EXPECT_EQ(r.player()->playerGUI, PlayerGUI::controls);
            EXPECT_FALSE(r.player()->pause);

            // YES: the overlay gives way to the loading label until the result screen.
            r.h.pressBack();
            ASSERT_TRUE(r.h.press("YES"));
            ASSERT_TRUE(r.h.world().loadInProgress());
            EXPECT_TRUE(drawn(r, "loading label", s.loading, GuiRecord::Kind::Label));
            EXPECT_EQ(r.h.gui().size(), 1u);
            EXPECT_EQ(r.h.gui()[0].text, "loading...");
            EXPECT_EQ(r.h.gui()[0].fontSize, s.loadingFont);
            EXPECT_EQ(r.h.gui()[0].style, &r.player()->shifterSkin->custom(7));
        }
        {
            // A false start: the message and the restart button, with the pause button.
            Race f({.width = s.W, .height = s.H});
            ASSERT_TRUE(f.loaded);
            f.shiftUpAt(4.7);
            f.runTo(4.9);
            EXPECT_TRUE(drawn(f, "false-start message", s.startedEarlier, GuiRecord::Kind::Label));
            EXPECT_TRUE(drawn(f, "restart", s.restart, GuiRecord::Kind::Button));
            EXPECT_TRUE(drawn(f, "pause", s.pause, GuiRecord::Kind::Button));
            ASSERT_TRUE(f.control("YOU STARTED EARLIER") && f.control("RESTART"));
            EXPECT_EQ(f.control("YOU STARTED EARLIER")->fontSize, s.dialogFont);
            EXPECT_EQ(f.control("RESTART")->fontSize, s.dialogFont);

        }
    }
}

TEST(RaceHud, ControlsUseTheirSkinStyles) {
    Race r;
    ASSERT_TRUE(r.loaded);
    r.runTo(2.0);
    engine::Skin& skin = *r.player()->shifterSkin;
    const HudLayout& l = r.player()->layout();
    auto styleAt = [&](const Rect& rect, GuiRecord::Kind kind) -> const engine::Style* {
        const GuiRecord* g = r.drawnAt(rect, kind);
        return g ? g->style : nullptr;  // nothing drawn there: no style matches
    };
    EXPECT_EQ(styleAt(l.shiftUpButton, GuiRecord::Kind::Button), &skin.custom(0));
    EXPECT_EQ(styleAt(l.shiftDownButton, GuiRecord::Kind::Button), &skin.custom(1));
    EXPECT_EQ(styleAt(l.readout, GuiRecord::Kind::Label), &skin.custom(2));
    EXPECT_EQ(styleAt(l.pauseButton, GuiRecord::Kind::Button), &skin.custom(5));
    r.tap(l.pauseButton);
    EXPECT_EQ(styleAt(l.resumeButton, GuiRecord::Kind::Button), &skin.custom(6));
    EXPECT_GE(skin.customStyles.size(), 8u);
}

TEST(RaceHud, ShiftRatingFromTheEngineSpeedAtThePress) {
    // The bands are HudRules' table; here a press by button or key reaches them, and a
    // change down is never rated (nor does it bring back a rating already gone).
    enum class Press { UpButton, UpKey, DownButton, DownKey };
    const struct { Press press; float rpm; const char* text; int rating; } cases[] = {
        {Press::UpButton, 7800, "\nPERFECT\nSHIFT", 3},
        {Press::UpKey, 6999, "\nBAD\nSHIFT", 1},
        {Press::DownButton, 7800, "", 0},
        {Press::DownKey, 7800, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rpm << " rpm, press " << static_cast<int>(c.press));
        Race r;
        ASSERT_TRUE(r.loaded);
        r.shiftUpAt(5.5);  // first gear; its rating is gone by 7.5 s
        r.runTo(8.0);
        freezeCar(r, c.rpm, 120.0f);
        const int gear = r.car().getGear();
        const int ratingBefore = r.player()->shiftinfo;
        const float timerBefore = r.player()->shiftinfotimer;
        const HudLayout& l = r.player()->layout();
        switch (c.press) {
            case Press::UpButton: r.tap(l.shiftUpButton); break;
            case Press::UpKey: r.key(engine::Key::Up); break;
            case Press::DownButton: r.tap(l.shiftDownButton); break;
            case Press::DownKey: r.key(engine::Key::Down); break;
        }
        const bool up = c.press == Press::UpButton || c.press == Press::UpKey;
        EXPECT_EQ(r.car().getGear(), gear + (up ? 1 : -1));
        if (up) {
            EXPECT_EQ(r.player()->shiftinfo, c.rating);
            EXPECT_NEAR(r.player()->shiftinfotimer, engine::Time::time() + 2.0f, 1e-4f);
        } else {
            EXPECT_EQ(r.player()->shiftinfo, ratingBefore);
            EXPECT_EQ(r.player()->shiftinfotimer, timerBefore);
        }
        r.h.runFrames(1);
        const int now = r.car().getGear();
        const std::string want = "120 km/h\n" + (now == 0 ? std::string("N") : std::to_string(now)) + " GEAR\n" + c.text;
        EXPECT_EQ(readoutText(r), want);
    }
}

TEST(RaceHud, KeysActAsTheButtons) {
    // W and S as the arrows; a rating comes with W too; nothing while the controls are hidden.
    Race r;
    ASSERT_TRUE(r.loaded);
    r.runTo(1.0);
    r.key(engine::Key::Up);  // controls not up yet
    EXPECT_EQ(r.car().getGear(), 0);
    EXPECT_EQ(r.player()->shiftinfo, 0);
    r.runTo(5.2);
    r.key(engine::Key::W);
    EXPECT_EQ(r.car().getGear(), 1);
    EXPECT_NE(r.player()->shiftinfo, 0);
    r.key(engine::Key::S);
    EXPECT_EQ(r.car().getGear(), 0);
    r.key(engine::Key::Up);
    r.key(engine::Key::Down);
    EXPECT_EQ(r.car().getGear(), 0);
    r.tap(r.player()->layout().pauseButton);
    r.key(engine::Key::Up);  // paused: no controls, no shift
    EXPECT_EQ(r.car().getGear(), 0);
}

TEST(RaceHud, RatingShowsForTwoSecondsAfterTheLatestUpshift) {
    Race r;
    ASSERT_TRUE(r.loaded);
    r.runTo(5.5);
    r.shiftUpAt(5.5);
    r.runTo(6.0);
    freezeCar(r, 6000, 50);
    r.key(engine::Key::Up);  // bad, at 6.0 s
    r.runTo(7.0);
    r.car().RPM = 7900;
    r.key(engine::Key::Up);  // perfect, at 7.0 s
    const double second = r.t();
    r.runTo(second + 1.98);
    EXPECT_NE(readoutText(r).find("PERFECT"), std::string::npos);
    EXPECT_EQ(readoutText(r).find("BAD"), std::string::npos);
    r.runTo(second + 2.02);
    EXPECT_EQ(readoutText(r).find("SHIFT"), std::string::npos);
    // The read-out ends with an empty rating line.
    EXPECT_EQ(readoutText(r).back(), '\n');
}

TEST(RaceHud, RatingEvenInSeventhWhereTheGearStays) {
    Race r;
    ASSERT_TRUE(r.loaded);
    r.runTo(5.2);
    freezeCar(r, 7900, 250);
    for (int i = 0; i < 7; ++i) r.key(engine::Key::Up);
    ASSERT_EQ(r.car().getGear(), 7);
    r.player()->shiftinfo = 0;
    r.key(engine::Key::Up);
    EXPECT_EQ(r.car().getGear(), 7);
    EXPECT_EQ(r.player()->shiftinfo, 3);
}

TEST(RaceHud, ReadOutInKmhAndMph) {
    const struct { bool kmh; float speed; const char* text; } cases[] = {
        {false, 100.0f, "62 MPH\nN GEAR\n"},
        {false, 16.0f, "10 MPH\nN GEAR\n"},
        {true, 100.0f, "100 km/h\nN GEAR\n"},
        {true, 99.99f, "99 km/h\nN GEAR\n"},
        {false, 1.5f, "0 MPH\nN GEAR\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Race r({.gaugeKmh = c.kmh});
        ASSERT_TRUE(r.loaded);
        EXPECT_EQ(r.player()->gaugekmh, c.kmh);
        r.runTo(2.0);
        freezeCar(r, 1000, c.speed);
        r.h.runFrames(1);
        EXPECT_EQ(readoutText(r), c.text);
    }
}

TEST(RaceHud, ReadOutInCroatian) {
    Race r;
    ASSERT_TRUE(r.loaded);
    const int before = GUITekst::language;
    GUITekst::language = 1;
    r.runTo(2.0);
    freezeCar(r, 1000, 80);
    r.h.runFrames(1);
    const std::string text = readoutText(r);
    GUITekst::language = before;
    EXPECT_EQ(text, "80 km/h\nN BRZINA\n");
}

TEST(RaceHud, NeedleAndShiftLight) {
    Race r;
    ASSERT_TRUE(r.loaded);
    r.runTo(3.5);  // throttle open from 3.0 s
    const struct { float rpm; float degrees; const char* light; } cases[] = {
        {0, 25, "lightRed"},       {4500, 179, "lightRed"},  {6999, 264, "lightRed"},
        {7000, 264, "lightYellow"}, {7800, 291, "lightGreen"}, {8200, 305, "lightGreen"},
        {9000, 333, "lightGreen"}, {12000, 333, "lightGreen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rpm);
        freezeCar(r, c.rpm, 0);
        r.car().gasON = true;
        r.h.runFrames(1);
        EXPECT_NEAR(needleDegrees(r), c.degrees, 0.01f);
        const GuiRecord* light = r.drawnAt(r.player()->layout().shiftLight, GuiRecord::Kind::Texture);
        ASSERT_TRUE(light);
        ASSERT_TRUE(light->texture);
        EXPECT_NE(light->texture->path.find(c.light), std::string::npos) << light->texture->path;
    }
    // Idle with the throttle closed: the needle trembles between 52 and 58 degrees.
    freezeCar(r, 800, 0);
    r.car().gasON = false;
    bool moved = false;
    float first = NAN;
    for (int i = 0; i < 30; ++i) {
        r.h.runFrames(1);
        const float d = needleDegrees(r);
        EXPECT_GE(d, 52.0f - 0.01f);
        EXPECT_LE(d, 58.0f + 0.01f);
        if (i == 0) first = d;
        moved |= d != first;
    }
    EXPECT_TRUE(moved);
}

}  // namespace
