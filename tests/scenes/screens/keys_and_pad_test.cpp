// The screens without a pointer: the showroom's Left / Right / Enter, the desktop's quit
// dialog (and none on a device that may not quit), a drag from a settings button that
// scrolls and presses nothing, and layouts that follow a change of the screen's size.
#include <vector>

#include "engine/platform/headless/headless_platform.h"
#include "screen_test_support.h"
#include "screens/main_script.h"
#include "screens/pos_scr.h"
#include "texts/input_texts.h"

namespace screentest {
namespace {

using engine::Key;

class KeysAndPad : public ScreenTest {
protected:
    void Showroom(HarnessOptions o = {}) {
        h = Boot(o);
        ASSERT_TRUE(h->loadScene("SHOWROOM"));
        h->runFrames(2);
    }
    // A key, then a frame for the focus or the press it leads to.
    void Key(engine::Key k) {
        h->pressKey(k);
        h->runFrames(1);
    }
    std::string Focused() const {
        const GuiRecord* f = engine::Gui::focused();
        return f ? f->text : std::string("(none)");
    }
    std::unique_ptr<Harness> h;
};

TEST_F(KeysAndPad, ShowroomLeftAndRightChangeTheCarAndEnterRaces) {
    ASSERT_NO_FATAL_FAILURE(Showroom());
    Key(Key::Right);
    EXPECT_EQ(h->store().getInt("PLAYER_CAR", -1), 1);
    EXPECT_EQ(engine::Gui::focused(), nullptr) << "Left and Right are the arrows here, not focus moves";
    Key(Key::Left);
    Key(Key::Left);
    EXPECT_EQ(h->store().getInt("PLAYER_CAR", -1), 10);
    Key(Key::Right);
    EXPECT_EQ(h->store().getInt("PLAYER_CAR", -1), 0);
    Key(Key::Enter);  // nothing focused: Enter is RACE
    h->runFrames(1);
    ASSERT_TRUE(h->runUntil([&] {
        const std::string& s = h->world().activeSceneName();
        return s == "CITY" || s == "CANAL" || s == "TUNEL";
    }, 10.0));
    EXPECT_EQ(h->errorCount(), 0) << Errors(*h);
}

TEST_F(KeysAndPad, EscapeInTheShowroomAsksBeforeQuitting) {
    struct Case {
        int language;
        const char* heading;
        const char* yes;
        const char* no;
    } cases[] = {{0, "QUIT GAME?", "YES", "NO"}, {1, "IZLAZ IZ IGRE?", "DA", "NE"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        GUITekst::language = c.language;
        ASSERT_NO_FATAL_FAILURE(Showroom());
        EXPECT_EQ(h->findControl(c.heading), nullptr);
        h->pressBack();
        h->runFrames(1);
        ASSERT_NE(h->findControl(c.heading, GuiRecord::Kind::Label), nullptr);
        EXPECT_EQ(h->findControl(GUITekst::race()), nullptr) << "the dialog has the screen";
        ASSERT_TRUE(h->press(c.no));
        h->runFrames(1);
        EXPECT_EQ(h->findControl(c.heading), nullptr);
        EXPECT_NE(h->findControl(GUITekst::race()), nullptr);
        EXPECT_FALSE(h->platform().quitRequested());

        // By keys alone: open, the focus to YES, press.
        h->pressBack();
        h->runFrames(1);
        Key(Key::Tab);
        EXPECT_EQ(Focused(), c.yes);
        Key(Key::Right);
        EXPECT_EQ(Focused(), c.no);
        Key(Key::Left);
        Key(Key::Enter);
        h->runFrames(1);
        EXPECT_TRUE(h->platform().quitRequested());
        h.reset();
    }
}

// However the showroom was left (nothing focused, a button focused by keys, a click), the
// dialog opened by the back key focuses NO: Escape then Enter never quits.
TEST_F(KeysAndPad, TheQuitDialogOpenedByAKeyAlwaysFocusesNo) {
    struct Case {
        const char* before;
        std::vector<engine::Key> keys;
        bool click;  // a click on the floor after the keys
    };
    const Case cases[] = {
        {"nothing focused", {}, false},
        {"a button focused by Tab", {Key::Tab, Key::Tab}, false},
        {"the settings button focused", {Key::Tab, Key::Up, Key::Right}, false},
        {"after a click", {Key::Tab}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        ASSERT_NO_FATAL_FAILURE(Showroom());
        for (engine::Key k : c.keys) Key(k);
        if (c.click) {
            h->tap({5.0f, 300.0f});
            h->runFrames(1);
        }
        h->pressBack();
        h->runFrames(1);
        ASSERT_NE(h->findControl(InputTekst::quitgame(), GuiRecord::Kind::Label), nullptr);
        EXPECT_EQ(Focused(), InputTekst::no());
        Key(Key::Enter);
        h->runFrames(1);
        EXPECT_FALSE(h->platform().quitRequested());
        EXPECT_EQ(h->findControl(InputTekst::quitgame()), nullptr) << "NO closed it";
        // Opened again, NO again.
        h->pressBack();
        h->runFrames(1);
        EXPECT_EQ(Focused(), InputTekst::no());
        h.reset();
    }
}

TEST_F(KeysAndPad, OnADeviceThatMayNotQuitTheBackKeyDoesNothingInTheShowroom) {
    ASSERT_NO_FATAL_FAILURE(Showroom());
    h->platform().setCanQuit(false);
    h->pressBack();
    h->runFrames(2);
    EXPECT_EQ(h->findControl(InputTekst::quitgame()), nullptr);
    EXPECT_NE(h->findControl(GUITekst::race()), nullptr);
    EXPECT_EQ(h->world().activeSceneName(), "SHOWROOM");
}

TEST_F(KeysAndPad, ADragFromASettingsButtonPressesNothing) {
    h = Boot();
    ASSERT_TRUE(h->loadScene("SETTINGS"));
    h->runFrames(2);
    auto* ps = h->world().findScript<POS_SCR>();
    const GuiRecord* lb = h->findControl("LEADERBOARD", GuiRecord::Kind::Button);
    ASSERT_NE(lb, nullptr);
    const engine::Vec2 start = lb->rect.center();
    // A drag of 40 pixels downwards: the menu is at its top and does not move, the finger
    // stays on the button it went down on and is lifted there.
    auto& p = h->platform();
    p.touchDown(start);
    h->runFrames(1);
    for (int k = 1; k <= 8; ++k) {
        p.touchMove({start.x, start.y + 5.0f * static_cast<float>(k)});
        h->runFrames(1);
    }
    const GuiRecord* under = h->findControl("LEADERBOARD", GuiRecord::Kind::Button);
    ASSERT_TRUE(under->rect.contains({start.x, start.y + 40.0f}))
        << "the finger is still on the button: " << under->rect.y << " scroll " << ps->scrollPosition.y;
    p.touchUp();
    h->runFrames(2);
    EXPECT_EQ(h->platform().leaderboardOpened(), 0);
    EXPECT_EQ(h->world().activeSceneName(), "SETTINGS");

    // A tap that moves a pixel or two is still a press.
    const GuiRecord* settings = h->findControl("SETTINGS", GuiRecord::Kind::Button);
    p.touchDown(settings->rect.center());
    h->runFrames(1);
    p.touchMove(settings->rect.center() + engine::Vec2(2.0f, 1.0f));
    h->runFrames(1);
    p.touchUp();
    h->runFrames(1);
    EXPECT_EQ(ps->mod, POS_SCR::mode::game_settings);
}

// The controls after a change of the screen's size are those of a fresh start at that size.
TEST_F(KeysAndPad, LayoutsFollowAChangeOfTheScreenSize) {
    for (const char* scene : {"SETTINGS", "SHOWROOM", "gameover"}) {
        SCOPED_TRACE(scene);
        h = Boot({.width = 800, .height = 480});
        ASSERT_TRUE(h->loadScene(scene));
        h->runFrames(2);
        const std::vector<GuiRecord> fresh = h->gui();
        h.reset();

        h = Boot();
        ASSERT_TRUE(h->loadScene(scene));
        h->runFrames(2);
        h->platform().setScreenSize(1920, 1080);
        h->runFrames(2);
        h->platform().setScreenSize(800, 480);
        h->runFrames(2);
        const auto& after = h->gui();
        ASSERT_EQ(after.size(), fresh.size());
        for (std::size_t i = 0; i < fresh.size(); ++i)
            EXPECT_TRUE(RectNear(after[i].rect, fresh[i].rect, 0.01f)) << i << " " << fresh[i].text;
        h.reset();
    }
}

}  // namespace
}  // namespace screentest
