// The button beep: every press that the screens answer with a beep, one beep each, on the
// showroom, the garage, the result screen and the settings.
#include <functional>

#include "engine/prefs/pref_store.h"
#include "screen_test_support.h"
#include "gui/gl_skr_gui_rects.h"

namespace screentest {
namespace {

// 1280 x 720: the garage's arrows and first red swatch, the showroom's buttons.
const Rect kGarageLeft{9.98f, 232.0f, 149.89f, 256.0f};
// Mirror of kGarageLeft about the screen's middle: 1280 - 9.98 - 149.89 = 1120.13. Both arrows are
// centred on the height, 232 + 256 / 2 = 360.
const Rect kGarageRight{1120.13f, 232.0f, 149.89f, 256.0f};
const Rect kRedSwatch{0.0f, 216.0f, 144.9f, 64.0f};
// Takes the button rectangles from the game's own layout code, so the showroom cases follow a
// change of layout, unlike the fixed garage rectangles above. The size passed in has to be that of
// the screen the test boots.
GlSkrGUIRects ShowroomRects() {
    GlSkrGUIRects r;
    r.RecalculateGUIRects(1280.0f, 720.0f);
    return r;
}

struct BeepCase {
    // Also becomes the last part of the gtest name, so it must be unique in the list and hold only
    // letters, digits and underscores.
    const char* what;
    const char* scene;
    std::function<void(Harness&)> before;  // store and navigation, not counted
    std::function<void(Harness&)> press;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of BeepCase.
void PrintTo(const BeepCase& c, std::ostream* os) { *os << c.what; }

// A failed ASSERT returns from this helper alone, not from its caller. The test notices it through
// ASSERT_NO_FATAL_FAILURE around the whole step.
void Text(Harness& h, const char* text) { ASSERT_TRUE(h.press(text)) << text << " is not drawn"; }
void Tap(Harness& h, const Rect& r) {
    // Looks for a drawn button first, so a control that has moved is reported as such and not as a
    // missing beep.
    ASSERT_TRUE(FindAt(h, r, GuiRecord::Kind::Button, 0.1f)) << "no button there";
    TapRect(h, r);
}
auto Nothing = [](Harness&) {};

// ScreenTest already brings in the gtest fixture base, so only the parameter interface is added;
// TestWithParam would bring in a second one.
class Beep : public ScreenTest, public ::testing::WithParamInterface<BeepCase> {};

TEST_P(Beep, OnePressOneBeep) {
    const BeepCase& c = GetParam();
    auto h = Boot();
    Database bp;
    // Each case gets the same stored state, whichever scene it loads, and it is in place before
    // loadScene so that the scene starts from it.
    bp.ResetirajWinner();
    bp.OponentGotToFinish();  // the result screen's plain outcome
    Unlock(0, {"red"});       // so the garage offers TAKE for it
    ASSERT_TRUE(h->loadScene(c.scene));
    h->runFrames(2);
    ASSERT_NO_FATAL_FAILURE(c.before(*h));
    // Draws the panel or button that the preparation brought up, so that the press can find it.
    h->runFrames(1);
    auto beeps = [&] {
        int n = 0;
        // The whole condition is added as 0 or 1. It runs over all the audio calls recorded so
        // far, hence the difference taken below.
        for (const auto& call : h->audio()) n += call.kind == engine::AudioCall::Kind::OneShot && call.path == "event:/beep";
        return n;
    };
    // Preparation beeps too: for garage_take, PAINT and the swatch give one each, so a count of 2
    // here must become 3 after TAKE. Taking it any earlier would charge those beeps to the press
    // under test.
    const int before = beeps();
    ASSERT_NO_FATAL_FAILURE(c.press(*h));
    // Equality catches a silent press (0) as well as a doubled beep (2).
    EXPECT_EQ(beeps() - before, 1);
}

// Cases with Nothing press what the scene shows once loaded; the others open a panel first. The
// same caption can thus test two paths: BACK straight after loading TUNE leaves the garage, while
// after PAINT it closes the panel.
INSTANTIATE_TEST_SUITE_P(
    Presses, Beep,
    ::testing::Values(
        BeepCase{"showroom_upgrade", "SHOWROOM", Nothing, [](Harness& h) { Text(h, "UPGRADE"); }},
        BeepCase{"showroom_race", "SHOWROOM", Nothing, [](Harness& h) { Text(h, "RACE"); }},
        BeepCase{"showroom_settings", "SHOWROOM", Nothing, [](Harness& h) { Tap(h, ShowroomRects().settingsRect); }},
        BeepCase{"showroom_previous", "SHOWROOM", Nothing, [](Harness& h) { Tap(h, ShowroomRects().leftRect); }},
        BeepCase{"showroom_next", "SHOWROOM", Nothing, [](Harness& h) { Tap(h, ShowroomRects().rightRect); }},
        BeepCase{"garage_decals", "TUNE", Nothing, [](Harness& h) { Text(h, "DECALS"); }},
        BeepCase{"garage_paint", "TUNE", Nothing, [](Harness& h) { Text(h, "PAINT"); }},
        BeepCase{"garage_parts", "TUNE", Nothing, [](Harness& h) { Text(h, "PARTS"); }},
        BeepCase{"garage_spoiler", "TUNE", Nothing, [](Harness& h) { Text(h, "SPOILER"); }},
        BeepCase{"garage_engine", "TUNE", Nothing, [](Harness& h) { Text(h, "ENGINE"); }},
        BeepCase{"garage_to_showroom", "TUNE", Nothing, [](Harness& h) { Text(h, "BACK"); }},
        BeepCase{"garage_back_key", "TUNE", Nothing, [](Harness& h) { h.pressBack(); }},
        BeepCase{"garage_decal_left", "TUNE", [](Harness& h) { Text(h, "DECALS"); },
                 [](Harness& h) { Tap(h, kGarageLeft); }},
        BeepCase{"garage_decal_right", "TUNE", [](Harness& h) { Text(h, "DECALS"); },
                 [](Harness& h) { Tap(h, kGarageRight); }},
        BeepCase{"garage_spoiler_right", "TUNE", [](Harness& h) { Text(h, "SPOILER"); },
                 [](Harness& h) { Tap(h, kGarageRight); }},
        BeepCase{"garage_part_left", "TUNE", [](Harness& h) { Text(h, "PARTS"); },
                 [](Harness& h) { Tap(h, kGarageLeft); }},
        BeepCase{"garage_part_right", "TUNE", [](Harness& h) { Text(h, "PARTS"); },
                 [](Harness& h) { Tap(h, kGarageRight); }},
        BeepCase{"garage_swatch", "TUNE", [](Harness& h) { Text(h, "PAINT"); }, [](Harness& h) { Tap(h, kRedSwatch); }},
        BeepCase{"garage_panel_back", "TUNE", [](Harness& h) { Text(h, "PAINT"); }, [](Harness& h) { Text(h, "BACK"); }},
        BeepCase{"garage_engine_back", "TUNE", [](Harness& h) { Text(h, "ENGINE"); }, [](Harness& h) { Text(h, "BACK"); }},
        BeepCase{"garage_take", "TUNE",
                 [](Harness& h) {
                     Text(h, "PAINT");
                     // The swatch belongs to the paint panel, which must be drawn once before Tap
                     // can find a button there.
                     h.runFrames(1);
                     Tap(h, kRedSwatch);
                 },
                 [](Harness& h) { Text(h, "TAKE"); }},
        BeepCase{"result_next_race", "TROPHEY", Nothing, [](Harness& h) { Text(h, "NEXT RACE"); }},
        BeepCase{"result_showroom", "TROPHEY", Nothing, [](Harness& h) { Text(h, "SHOWROOM"); }},
        BeepCase{"result_back_key", "TROPHEY", Nothing, [](Harness& h) { h.pressBack(); }},
        BeepCase{"settings_back", "SETTINGS", Nothing, [](Harness& h) { Text(h, "BACK"); }},
        BeepCase{"settings_back_key", "SETTINGS", [](Harness& h) { Text(h, "SETTINGS"); },
                 [](Harness& h) { h.pressBack(); }}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace screentest
