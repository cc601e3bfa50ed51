// The settings screen through the real scenes: the stored defaults, each switch stored at
// once and the music following its switch, BACK from a panel and from the menu, the back
// key, the gauge texts, the instructions, scrolling, the alias scene and the leaderboard.
#include <algorithm>

#include "engine/core/game_time.h"
#include "engine/gui/text_fit.h"
#include "engine/prefs/pref_store.h"
#include "progress/database_static.h"
#include "screen_test_support.h"
#include "texts/guide_texts.h"
#include "texts/input_texts.h"
#include "texts/replay_texts.h"
#include "screens/main_script.h"
#include "screens/pos_scr.h"

namespace screentest {
namespace {

using Mode = POS_SCR::mode;

// Fixture for the tests of the settings screen and the game-over screen. SetUp boots a default
// 1280 x 720 harness, a test calls Open to load the scene and fetch its script into ps, and then
// alternates presses with runFrames so that the GUI records it reads next show the new state.
// Tests that need another screen size or language replace h and call Open again.
class Settings : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        h = Boot();
    }
    // An ASSERT in a helper returns from the helper alone, so callers wrap this in
    // ASSERT_NO_FATAL_FAILURE; without that a test would go on with a null ps.
    void Open(const char* scene = "SETTINGS") {
        ASSERT_TRUE(h->loadScene(scene));
        h->runFrames(2);
        ps = h->world().findScript<POS_SCR>();
        ASSERT_NE(ps, nullptr);
    }
    // The switch button of row k of the game-settings panel (1280 x 720).
    Rect SwitchRect(int k) const {
        // Margins scale with the height, row height with the width: the first row starts at 49.97
        // and each next one 99.97 + 29.95 = 129.92 lower, so row 2 starts at about 309.8. The
        // numbers hold for an unscrolled panel.
        const float top = 0.0694f * 720.0f + static_cast<float>(k) * (0.0781f * 1280.0f + 0.0416f * 720.0f);
        return {0.17f * 1280.0f + 0.39f * 1280.0f + 0.1f * 1280.0f, top, 0.2f * 1280.0f, 0.0781f * 1280.0f};
    }
    std::string SwitchText(int k) const {
        const GuiRecord* b = FindAt(*h, SwitchRect(k), GuiRecord::Kind::Button, 0.1f);
        return b ? b->text : std::string("<none>");
    }
    int AudioCalls(engine::AudioCall::Kind kind) const {
        int n = 0;
        // Adds 1 for each log entry that has both the kind and the menu music's path. The result
        // is a running total, so tests compare it with the count expected so far, not with the
        // last call.
        for (const auto& c : h->audio()) n += c.kind == kind && c.path == "event:/menumusic";
        return n;
    }
    std::unique_ptr<Harness> h;
    // Not owned: it points to a script in the world of h, so it must be fetched again through Open
    // after h is replaced or another scene is loaded.
    POS_SCR* ps = nullptr;
};

TEST_F(Settings, NewPlayerSeesMusicOffAndTheRestOn) {
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ(ps->mod, Mode::main_menu);
    for (const char* text : {"SETTINGS", "INSTRUCTIONS", "LEADERBOARD", "SWITCH ACCOUNT", "SAVE/LOAD GAME", "BACK"})
        EXPECT_NE(h->findControl(text, GuiRecord::Kind::Button), nullptr) << text;
    ASSERT_TRUE(h->press("SETTINGS"));
    h->runFrames(1);
    EXPECT_EQ(ps->mod, Mode::game_settings);
    const char* labels[] = {"MENU MUSIC", "ENGINE SOUND", "GAUGE", "BEEP"};
    // In row order, as SwitchText finds a switch by its place and not by its label. The third
    // value is a unit, since that switch chooses between two units.
    const char* values[] = {"OFF", "ON", "km/h", "ON"};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NE(h->findControl(labels[k], GuiRecord::Kind::Label), nullptr) << labels[k];
        EXPECT_EQ(SwitchText(k), values[k]) << labels[k];
    }
}

// One row of the panel: where its switch is, the preference it writes and its two texts. offText
// belongs to the stored 0 and onText to the stored 1, which for the gauge means MPH and km/h.
struct SwitchCase {
    const char* name;
    int row;
    const char* key;
    bool storedDefault;
    const char* offText;
    const char* onText;
};

class SettingsSwitch : public Settings, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SettingsSwitch, EachPressIsStoredAtOnce) {
    const SwitchCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_TRUE(h->press("SETTINGS"));
    h->runFrames(1);
    bool expected = c.storedDefault;
    // Three presses go through both directions and back: MENU_MUSIC, off by default, must be
    // stored as 1, 0, 1, the others as 0, 1, 0.
    for (int press = 0; press < 3; ++press) {
        EXPECT_EQ(SwitchText(c.row), expected ? c.onText : c.offText);
        TapRect(*h, SwitchRect(c.row));
        expected = !expected;
        // Read before the next frame runs, so the store must happen within the press itself. The
        // fallback -1 matches neither state, so a key that was never written fails the check too.
        EXPECT_EQ(engine::Prefs::getInt(c.key, -1), expected ? 1 : 0) << "stored on the press " << press;
        h->runFrames(1);
    }
    EXPECT_EQ(SwitchText(c.row), expected ? c.onText : c.offText);
}

// The row numbers must follow the order of the switches in the panel, because SwitchRect turns
// them into positions. Menu music is the one row here that starts off.
INSTANTIATE_TEST_SUITE_P(Rows, SettingsSwitch,
                         ::testing::Values(SwitchCase{"menu_music", 0, "MENU_MUSIC", false, "OFF", "ON"},
                                           SwitchCase{"engine_sound", 1, "ENGINE_SOUND", true, "OFF", "ON"},
                                           SwitchCase{"gauge", 2, "GAUGE_KMH", true, "MPH", "km/h"},
                                           SwitchCase{"beep", 3, "BEEP_SOUND", true, "OFF", "ON"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Settings, MenuMusicSwitchStartsAndStopsTheMusic) {
    // Come from the showroom, which makes the music object.
    ASSERT_TRUE(h->loadScene("SHOWROOM"));
    h->runFrames(2);
    // The music object must outlive the change to SETTINGS: the switch has something to start
    // there only because the showroom made it first. The next test covers the case without it.
    ASSERT_NE(h->world().find("menumusic"), nullptr);
    EXPECT_EQ(AudioCalls(engine::AudioCall::Kind::Start), 0) << "off for a new player";
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_TRUE(h->press("SETTINGS"));
    h->runFrames(1);
    TapRect(*h, SwitchRect(0));
    EXPECT_EQ(AudioCalls(engine::AudioCall::Kind::Start), 1);
    h->runFrames(1);
    TapRect(*h, SwitchRect(0));
    // The second tap switches the music off again, so one Stop is logged and the stored setting is
    // false once more.
    EXPECT_EQ(AudioCalls(engine::AudioCall::Kind::Stop), 1);
    EXPECT_FALSE(DatabaseStatic::GetMenuMusic());
}

// SETTINGS is opened straight after booting, with no showroom before it, so there is no music
// object. The switch must still store its value, without starting a sound or logging an error.
TEST_F(Settings, MenuMusicSwitchWithoutMusicObjectOnlyStores) {
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_TRUE(h->press("SETTINGS"));
    h->runFrames(1);
    TapRect(*h, SwitchRect(0));
    EXPECT_TRUE(DatabaseStatic::GetMenuMusic());
    EXPECT_EQ(AudioCalls(engine::AudioCall::Kind::Start), 0);
    EXPECT_EQ(h->errorCount(), 0) << Errors(*h);
}

TEST_F(Settings, BackLeadsFromAPanelToTheMenuAndFromTheMenuToTheShowroom) {
    ASSERT_NO_FATAL_FAILURE(Open());
    for (const char* panel : {"SETTINGS", "INSTRUCTIONS"}) {
        ASSERT_TRUE(h->press(panel));
        h->runFrames(1);
        EXPECT_NE(ps->mod, Mode::main_menu) << panel;
        ASSERT_TRUE(h->press("BACK"));
        h->runFrames(1);
        EXPECT_EQ(ps->mod, Mode::main_menu) << panel;
        // BACK in a panel changes the mode within the same scene; a load begins only with BACK in
        // the main menu, pressed after this loop.
        EXPECT_FALSE(h->world().loadInProgress()) << panel;
        EXPECT_NE(h->findControl("LEADERBOARD", GuiRecord::Kind::Button), nullptr);
    }
    ASSERT_TRUE(h->press("BACK"));
    EXPECT_TRUE(h->world().loadInProgress());
    h->runFrames(1);
    EXPECT_TRUE(Buttons(*h).empty()) << "only the background and the loading label";
    EXPECT_NE(h->findControl(GUITekst::loading(), GuiRecord::Kind::Label), nullptr);
    ASSERT_TRUE(h->runUntilScene("SHOWROOM"));
}

TEST_F(Settings, BackKeyLeadsToTheShowroomFromAPanel) {
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_TRUE(h->press("SETTINGS"));
    h->runFrames(1);
    // Unlike the BACK button, the back key skips the menu: one press in a panel leaves the scene.
    h->pressBack();
    ASSERT_TRUE(h->runUntilScene("SHOWROOM"));
}

TEST_F(Settings, GaugeTextsInBothLanguagesAreNeverOnOrOff) {
    struct Case {
        int language;
        const char* settings;
        const char* kmh;
        const char* mph;
    };
    for (const Case& c : {Case{0, "SETTINGS", "km/h", "MPH"}, Case{1, "POSTAVKE", "km/h", "mi/h"}}) {
        // Destroys the previous harness before the next is booted. The second round expects km/h
        // first although the first round ended on MPH, so it relies on a new boot starting from
        // the defaults.
        h.reset();
        h = Boot();
        GUITekst::language = c.language;
        ASSERT_NO_FATAL_FAILURE(Open());
        ASSERT_TRUE(h->press(c.settings));
        h->runFrames(1);
        EXPECT_EQ(SwitchText(2), c.kmh);
        TapRect(*h, SwitchRect(2));
        h->runFrames(1);
        EXPECT_EQ(SwitchText(2), c.mph);
    }
}

TEST_F(Settings, InstructionsShowTheLongTextAtTheirFontSize) {
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_TRUE(h->press("INSTRUCTIONS"));
    h->runFrames(1);
    const GuiRecord* text = h->findControl(GUITekst::instructionstext(), GuiRecord::Kind::Label);
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(RectNear(text->rect, {0.0f, 0.0f, 1280.0f, 518.4f}));
    EXPECT_EQ(text->fontSize, 64);
    const GuiRecord* back = h->findControl("BACK", GuiRecord::Kind::Button);
    ASSERT_NE(back, nullptr);
    // BACK's top is 720 - 0.09 * 1280 = 604.8, so it ends exactly at the bottom edge and leaves
    // 86.4 pixels below the text, which ends at 518.4.
    EXPECT_TRUE(RectNear(back->rect, {0.0f, 604.8f, 384.0f, 115.2f}));
}

// The controls panel begins with the advice for the start and reads at every size in both
// languages: its lines fit their place at a size a player can read (on a tall screen beside
// BACK they shrank to 8 px), inside the screen and clear of BACK.
TEST_F(Settings, TheControlsPanelSaysToShiftIntoFirstAtGoAndReadsAtEverySize) {
    const struct {
        int w, h;
    } sizes[] = {{800, 480}, {1280, 720}, {1920, 1080}, {2560, 1080}, {720, 1280}, {1080, 2400}};
    for (const auto& sz : sizes) {
        for (int lang : {0, 1}) {
            SCOPED_TRACE(std::to_string(sz.w) + "x" + std::to_string(sz.h) + (lang ? " hr" : " en"));
            GUITekst::language = lang;
            h.reset();
            h = Boot({.width = sz.w, .height = sz.h});
            ASSERT_NO_FATAL_FAILURE(Open());
            ASSERT_TRUE(h->press(GUITekst::gameinstructions()));
            h->runFrames(1);
            const std::string hint = GuideTekst::get(GuideTekst::ShiftUpHint);
            const GuiRecord* panel = nullptr;
            for (const GuiRecord& r : h->gui())
                if (r.kind == GuiRecord::Kind::Label && r.text.find(InputTekst::controls()) != std::string::npos) panel = &r;
            ASSERT_NE(panel, nullptr) << "the controls panel";
            // rfind with position 0 can match only at the start, so the result is 0 when the text
            // begins with the hint and npos otherwise.
            EXPECT_EQ(panel->text.rfind(hint, 0), 0u) << "its first line: " << panel->text;

            const float W = static_cast<float>(sz.w), H = static_cast<float>(sz.h);
            // A label fitted to its place carries the reduced size in fitFontSize; when that is
            // not positive, fontSize is the size drawn.
            const int drawn = panel->fitFontSize > 0 ? panel->fitFontSize : panel->fontSize;
            // The limit is 2 % of the shorter side but at least 10: 800 x 480 gives 9.6 and so 10,
            // while 1080 x 2400 gives 21.6, which a whole font size meets from 22 up.
            EXPECT_GE(static_cast<float>(drawn), std::max(10.0f, 0.02f * std::min(W, H))) << "too small to read";
            // Measures the text at the drawn size, wrapped at the panel's width if the style
            // wraps, so the height includes the lines that wrapping adds.
            const engine::TextSize t = engine::TextFit::measure(engine::Gui::skin().font, panel->style && panel->style->bold,
                                                                panel->text, drawn, panel->style && panel->style->wordWrap,
                                                                panel->rect.width);
            EXPECT_LE(t.width, panel->rect.width + 0.5f);
            EXPECT_LE(t.height, panel->rect.height + 0.5f);
            const Rect& p = panel->rect;
            EXPECT_TRUE(p.x >= 0.0f && p.y >= 0.0f && p.x + p.width <= W && p.y + p.height <= H) << "off the screen";
            const GuiRecord* back = h->findControl(GUITekst::back(), GuiRecord::Kind::Button);
            ASSERT_NE(back, nullptr);
            const Rect& b = back->rect;
            // Two rectangles overlap when they do so on both axes; the strict comparisons let the
            // panel touch BACK's edge.
            EXPECT_FALSE(p.x < b.x + b.width && b.x < p.x + p.width && p.y < b.y + b.height && b.y < p.y + p.height)
                << "over BACK";
        }
    }
    // The language is static and outlives this test's harness, so it is put back to English for
    // the tests that follow.
    GUITekst::language = 0;
}

// The mouse wheel (or two fingers on a touchpad) scrolls the menu: SWITCH ACCOUNT and SAVE/LOAD
// GAME, cut by the view's edge at 1280 x 720, come wholly into view without a drag, and the
// wheel back brings the top again; the panel of switches scrolls the same way.
TEST_F(Settings, TheWheelScrollsTheMenuAndTheSwitches) {
    ASSERT_NO_FATAL_FAILURE(Open());
    // True when the button lies inside the clip area from top to bottom, with 0.01 for rounding.
    // It also demands a clipped record, so a button drawn outside a scroll view does not count.
    auto whole = [&](const char* text) {
        const GuiRecord* b = h->findControl(text, GuiRecord::Kind::Button);
        return b && b->clipped && b->rect.y >= b->clip.y - 0.01f && b->rect.y + b->rect.height <= b->clip.y + b->clip.height + 0.01f;
    };
    EXPECT_FALSE(whole("SAVE/LOAD GAME")) << "cut at the start";
    const float y0 = h->findControl("SETTINGS", GuiRecord::Kind::Button)->rect.y;
    for (int k = 0; k < 6; ++k) {
        h->platform().scrollWheel({0.0f, -1.0f});  // towards the user: the content moves up
        h->runFrames(1);
    }
    EXPECT_TRUE(whole("SWITCH ACCOUNT"));
    EXPECT_TRUE(whole("SAVE/LOAD GAME"));
    EXPECT_LT(h->findControl("SETTINGS", GuiRecord::Kind::Button)->rect.y, y0);
    EXPECT_EQ(h->world().activeSceneName(), "SETTINGS") << "a wheel presses nothing";
    // Far more steps up than the six down, so the scroll position has to stop at the top; without
    // that limit the button would end below y0.
    for (int k = 0; k < 20; ++k) {
        h->platform().scrollWheel({0.0f, 1.0f});
        h->runFrames(1);
    }
    EXPECT_FLOAT_EQ(h->findControl("SETTINGS", GuiRecord::Kind::Button)->rect.y, y0) << "back at the top, no further";

    ASSERT_TRUE(h->press("SETTINGS"));
    h->runFrames(1);
    // Copies the number, as the label must be looked up again after the next frame to see its new
    // place.
    const float ghostY = h->findControl(ReplayTexts::ghost(), GuiRecord::Kind::Label)->rect.y;
    h->platform().scrollWheel({0.0f, -3.0f});
    h->runFrames(1);
    EXPECT_LT(h->findControl(ReplayTexts::ghost(), GuiRecord::Kind::Label)->rect.y, ghostY);
}

TEST_F(Settings, MenuButtonsLayoutAndScrolling) {
    ASSERT_NO_FATAL_FAILURE(Open());
    const char* texts[] = {"SETTINGS", "INSTRUCTIONS", "LEADERBOARD", "SWITCH ACCOUNT", "SAVE/LOAD GAME"};
    for (int k = 0; k < 5; ++k) {
        const GuiRecord* b = h->findControl(texts[k], GuiRecord::Kind::Button);
        ASSERT_NE(b, nullptr);
        // Rows are 140.8 + 43.2 = 184 apart, so the tops are 7.2, 191.2, 375.2, 559.2 and 743.2.
        // localRect is the place within the scrolled content, so these figures do not depend on
        // the scroll position.
        const float top = 7.2f + static_cast<float>(k) * (140.8f + 43.2f);
        EXPECT_TRUE(RectNear(b->localRect, {256.0f, top, 768.0f, 140.8f})) << texts[k];
    }
    const float y0 = h->findControl("SETTINGS", GuiRecord::Kind::Button)->rect.y;

    // Dragging the finger upwards scrolls the content up, no further than its end.
    auto& p = h->platform();
    p.touchDown({640, 500});
    h->runFrames(1);
    // The finger travels 40 * 30 = 1200 pixels, well beyond the 360 the menu can scroll, so the
    // limit at the end is reached. One frame per move lets each step be handled on its own.
    for (int k = 1; k <= 40; ++k) {
        p.touchMove({640.0f, 500.0f - 30.0f * static_cast<float>(k)});
        h->runFrames(1);
    }
    p.touchUp();
    h->runFrames(1);
    // Content height less view height, both as shares of the screen: 936 - 576 = 360 pixels.
    const float maxScroll = (1.3f - 0.8f) * 720.0f;
    EXPECT_GT(ps->scrollPosition.y, 0.0f);
    EXPECT_LE(ps->scrollPosition.y, maxScroll + 0.01f);
    const float y1 = h->findControl("SETTINGS", GuiRecord::Kind::Button)->rect.y;
    EXPECT_NEAR(y0 - y1, ps->scrollPosition.y, 0.01f);
    EXPECT_EQ(ps->mod, Mode::main_menu) << "a drag is not a press";
}

TEST_F(Settings, MenuScrollsByTheFingersMovementTimesTheFrameTimeTimesAHundredPerPass) {
    ASSERT_NO_FATAL_FAILURE(Open());
    auto& p = h->platform();
    p.touchDown({640, 500});
    h->runFrames(1);
    const float start = ps->scrollPosition.y;
    // Each GUI pass adds the frame's movement x 0.02 s x 100; a frame in which the finger
    // moves has two passes (the movement's and the repaint), so 10 pixels scroll by 40.
    const struct { float move; float scroll; } steps[] = {{10, 40}, {10, 80}, {5, 100}, {0, 100}};
    float y = 500.0f;
    for (const auto& s : steps) {
        y -= s.move;
        p.touchMove({640.0f, y});
        h->runFrames(1);
        EXPECT_NEAR(ps->scrollPosition.y - start, s.scroll, 0.01f) << "after " << s.scroll;
    }
    p.touchUp();
    h->runFrames(1);
    EXPECT_EQ(engine::Time::deltaTime(), 0.02f) << "the figures above assume frames of 0.02 s";
}

TEST_F(Settings, AFullScrollBringsTheLastSwitchRowWholeIntoViewAtBothSizes) {
    for (auto [w, hh] : {std::pair{800, 480}, std::pair{1280, 720}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(hh));
        h = Boot({.width = w, .height = hh});
        ASSERT_NO_FATAL_FAILURE(Open());
        ASSERT_TRUE(h->press("SETTINGS"));
        h->runFrames(1);
        const float W = static_cast<float>(w), H = static_cast<float>(hh);
        // 408 at 800 x 480 and 604.8 at 1280 x 720.
        const float viewBottom = H - 0.09f * W;  // BACK's top
        // The last row: the switch lowest in the panel's content.
        auto last = [&] {
            const GuiRecord* low = nullptr;
            // BACK is left out because it is not part of the scrolled rows. Comparing localRect
            // finds the same row before and after scrolling, whatever part is in view.
            for (const GuiRecord& r : h->gui())
                if (r.kind == GuiRecord::Kind::Button && r.text != "BACK" && (!low || r.localRect.y > low->localRect.y))
                    low = &r;
            return low;
        };
        ASSERT_NE(last(), nullptr);
        // Text and rectangle are copied, since the checks after the drag need the values from
        // before it.
        const std::string lastText = last()->text;
        const Rect content = last()->localRect;
        EXPECT_GT(content.y + content.height, viewBottom) << "the test wants a row that starts out of view";
        // Twice the screen height, for instance 960 pixels at 480, is meant to reach the end of
        // the content from any start; the 30 steps spread it over several moves.
        h->drag({0.5f * W, 0.8f * viewBottom}, {0.0f, -2.0f * H}, 30);
        h->runFrames(1);
        const GuiRecord* row = last();
        ASSERT_NE(row, nullptr);
        // The place in the content must be unchanged while rect, the place on the screen, has
        // moved; this proves that last() found the same row again.
        EXPECT_TRUE(RectNear(row->localRect, content)) << "the same row";
        EXPECT_GE(row->rect.y, 0.0f);
        EXPECT_LE(row->rect.y + row->rect.height, viewBottom + 0.5f) << "whole above BACK";
        EXPECT_TRUE(row->visible());
        // And it can be pressed there.
        TapRect(*h, row->rect);
        h->runFrames(1);
        EXPECT_NE(last()->text, lastText) << "the switch changed";
    }
}

TEST_F(Settings, AliasSceneIsTheSettingsScreen) {
    // The scene's name does not choose the language: the button still reads SETTINGS in English.
    ASSERT_NO_FATAL_FAILURE(Open("POSTAVKE"));
    EXPECT_NE(h->findControl("SETTINGS", GuiRecord::Kind::Button), nullptr);
}

TEST_F(Settings, LeaderboardOpensTheLadderWhoseBackReturnsToTheSettings) {
    ASSERT_NO_FATAL_FAILURE(Open());
    // The last two menu buttons lie below the visible part of the menu: scroll to its end.
    EXPECT_FALSE(h->press("SAVE/LOAD GAME"));
    // Starts at x = 100, left of the buttons, which begin at 256, so the drag does not start on
    // one of them.
    h->drag({100.0f, 500.0f}, {0.0f, -600.0f}, 20);
    ASSERT_TRUE(h->press("SWITCH ACCOUNT"));
    ASSERT_TRUE(h->press("SAVE/LOAD GAME"));
    EXPECT_EQ(h->platform().leaderboardOpened(), 0);
    EXPECT_EQ(h->world().activeSceneName(), "SETTINGS");
    // Still within reach after the scroll: its top at 375.2 less the greatest scroll of 360 leaves
    // 15.2.
    ASSERT_TRUE(h->press("LEADERBOARD"));
    EXPECT_EQ(h->platform().leaderboardOpened(), 1);
    ASSERT_TRUE(h->runUntilScene("LADDER"));
    h->runFrames(1);
    ASSERT_TRUE(h->press("BACK"));
    // The ladder goes back to the alias scene, so waiting for SETTINGS here would fail although
    // the screen is the same.
    ASSERT_TRUE(h->runUntilScene("POSTAVKE"));
    h->runFrames(1);
    EXPECT_NE(h->findControl("LEADERBOARD", GuiRecord::Kind::Button), nullptr);
    EXPECT_EQ(h->errorCount(), 0) << Errors(*h);
}

// --- game over ---

TEST_F(Settings, GameOverOkLoadsTheShowroomOnce) {
    ASSERT_TRUE(h->loadScene("gameover"));
    h->runFrames(1);
    const GuiRecord* title = h->findControl("GAME OVER", GuiRecord::Kind::Label);
    ASSERT_NE(title, nullptr);
    // Centred on the screen: 349.44 is half of the width 698.88.
    EXPECT_TRUE(RectNear(title->rect, {640.0f - 349.44f, 144.0f, 698.88f, 199.68f}));
    EXPECT_EQ(title->fontSize, 89);
    const GuiRecord* ok = h->findControl("OK", GuiRecord::Kind::Button);
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(RectNear(ok->rect, {640.0f - 149.76f, 432.0f, 299.52f, 149.89f}));
    // Kept by value because the button disappears with the first press, and the second tap must
    // hit the same spot.
    const Rect okRect = ok->rect;
    EXPECT_NE(FindTexture(*h, "gui/gameover/background"), nullptr);

    // The back key does nothing here.
    h->pressBack();
    h->runFrames(2);
    EXPECT_FALSE(h->world().loadInProgress());

    TapRect(*h, okRect);
    EXPECT_TRUE(h->world().loadInProgress());
    EXPECT_EQ(h->findControl("OK"), nullptr);
    EXPECT_EQ(h->findControl("GAME OVER"), nullptr);
    EXPECT_NE(h->findControl(GUITekst::loading(), GuiRecord::Kind::Label), nullptr);
    TapRect(*h, okRect);  // the second press finds no button
    ASSERT_TRUE(h->runUntilScene("SHOWROOM"));
    // Loaded once: the showroom that came up is not replaced by a second load.
    const engine::Script* showroom = h->world().findScript<MainScript>();
    ASSERT_NE(showroom, nullptr);
    // Gives a second load time to show itself. It would build a new MainScript, so the unchanged
    // pointer and the idle loader together show that one load took place.
    h->runFrames(5);
    EXPECT_EQ(h->world().findScript<MainScript>(), showroom);
    EXPECT_FALSE(h->world().loadInProgress());
}

}  // namespace
}  // namespace screentest
