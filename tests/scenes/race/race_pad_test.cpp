// The race by pad and keyboard: the pad's shift buttons act exactly as the round buttons
// (ratings and the rumble of a perfect shift included) and take the pad's A from the focus,
// Start pauses and resumes, the back key still opens QUIT? whose YES and NO the focus
// reaches, and a pad pulled out mid-race leaves the race going.
#include <vector>

#include "engine/gui/gui.h"
#include "race_fixture.h"

namespace racetest {
namespace {

using engine::Key;

std::string focusedText() {
    const engine::GuiRecord* f = engine::Gui::focused();
    return f ? f->text : std::string("(none)");
}

TEST(RacePad, ShiftButtonsOfThePadAreTheRoundButtons) {
    struct Case {
        Key up, down;
    } cases[] = {{Key::PadRightShoulder, Key::PadLeftShoulder}, {Key::PadA, Key::PadX}, {Key::Up, Key::Down}};
    for (const Case& c : cases) {
        Race r;
        r.h.platform().setPadCount(1);
        r.runTo(6.0);
        r.key(c.up);
        r.h.runFrames(1);
        EXPECT_EQ(r.car().getGear(), 1);
        EXPECT_NE(r.player()->shiftinfo, 0) << "rated like the button";
        r.h.runFrames(20);
        r.key(c.down);
        r.h.runFrames(1);
        EXPECT_EQ(r.car().getGear(), 0);
        EXPECT_EQ(r.player()->playerGUI, PlayerGUI::controls);
        EXPECT_EQ(r.h.platform().rumbles(), 0) << "no perfect shift, no rumble";
    }
}

TEST(RacePad, APerfectShiftRumblesWhereThereIsAPad) {
    for (int pads : {1, 0}) {
        Race r;
        r.h.platform().setPadCount(pads);
        r.runTo(6.0);
        r.key(Key::PadRightShoulder);
        r.h.runFrames(1);
        ASSERT_TRUE(r.h.runUntil([&] { return r.car().RPM >= 7850.0f; }, 10.0));
        r.key(Key::PadRightShoulder);
        r.h.runFrames(1);
        EXPECT_EQ(r.player()->shiftinfo, 3);
        EXPECT_EQ(r.h.platform().rumbles(), pads) << pads << " pad(s)";
    }
}

TEST(RacePad, StartPausesAndResumesAndAPadPulledOutLeavesTheRaceGoing) {
    Race r;
    r.h.platform().setPadCount(1);
    r.runTo(6.0);
    r.key(Key::PadStart);
    r.h.runFrames(1);
    EXPECT_TRUE(r.player()->pause);
    EXPECT_EQ(r.player()->playerGUI, PlayerGUI::pause);
    r.key(Key::PadStart);
    r.h.runFrames(1);
    EXPECT_FALSE(r.player()->pause);
    EXPECT_EQ(r.player()->playerGUI, PlayerGUI::controls);

    r.key(Key::PadRightShoulder);
    r.h.runFrames(1);
    const float z = r.carZ();
    r.h.platform().setPadCount(0);
    r.h.runFrames(50);
    EXPECT_GT(r.carZ(), z);
    EXPECT_FALSE(r.player()->pause);
    r.h.platform().setPadCount(1);
    r.key(Key::PadRightShoulder);
    r.h.runFrames(1);
    EXPECT_EQ(r.car().getGear(), 2);
}

TEST(RacePad, PadAShiftsEvenWithTheFocusOnThePauseButton) {
    Race r;
    r.runTo(6.0);
    r.key(Key::Tab);  // the focus shows, on the pause button (first in reading order)
    r.h.runFrames(2);
    ASSERT_NE(engine::Gui::focused(), nullptr);
    r.key(Key::PadA);
    r.h.runFrames(2);
    EXPECT_EQ(r.car().getGear(), 1);
    EXPECT_FALSE(r.player()->pause) << "A is the shift-up button in the race, not a press of the focus";
    r.key(Key::Enter);  // Enter presses the focused pause button
    r.h.runFrames(2);
    EXPECT_TRUE(r.player()->pause);
}

// Opened by the back key (Escape, the pad's B) QUIT? focuses NO, whatever was focused before
// and whether the race had its controls or the false-start message: back then Enter goes on.
TEST(RacePad, TheQuitDialogOpenedByTheBackKeyFocusesNo) {
    struct Case {
        const char* what;
        double at;
        std::vector<Key> before;
        PlayerGUI back;  // what NO goes back to
    } cases[] = {
        {"nothing focused", 6.0, {}, PlayerGUI::controls},
        {"the pause button focused", 6.0, {Key::Tab}, PlayerGUI::controls},
        {"the false-start message", 5.5, {}, PlayerGUI::startedEarlier},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Race r;
        if (c.back == PlayerGUI::startedEarlier) r.shiftUpAt(4.7);
        r.runTo(c.at);
        for (Key k : c.before) {
            r.key(k);
            r.h.runFrames(1);
        }
        r.key(Key::Back);
        r.h.runFrames(1);
        ASSERT_EQ(r.player()->playerGUI, PlayerGUI::quit);
        EXPECT_EQ(focusedText(), "NO");
        r.key(Key::Enter);
        r.h.runFrames(2);
        EXPECT_EQ(r.player()->playerGUI, c.back);
        EXPECT_FALSE(r.player()->pause);
        EXPECT_EQ(r.h.world().activeSceneName(), "CITY");
    }
}

TEST(RacePad, TheQuitDialogIsReachedByTheFocus) {
    for (const char* answer : {"NO", "YES"}) {
        Race r;
        r.runTo(6.0);
        r.key(Key::Back);
        r.h.runFrames(1);
        ASSERT_EQ(r.player()->playerGUI, PlayerGUI::quit);
        r.key(Key::Tab);
        r.h.runFrames(1);
        EXPECT_EQ(focusedText(), "YES");
        if (std::string(answer) == "NO") {
            r.key(Key::Right);
            r.h.runFrames(1);
        }
        EXPECT_EQ(focusedText(), answer);
        r.key(Key::Space);
        r.h.runFrames(2);
        if (std::string(answer) == "NO") {
            EXPECT_EQ(r.player()->playerGUI, PlayerGUI::controls);
            EXPECT_FALSE(r.player()->pause);
        } else {
            EXPECT_TRUE(r.h.runUntilScene("TROPHEY"));
        }
    }
}

}  // namespace
}  // namespace racetest
