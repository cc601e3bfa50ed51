/*
 * Runs the settings screen as three panels chosen by mod: the main menu, the switches and the
 * instructions. start copies the stored settings into fields, and a press on a switch flips the
 * field and writes it back at once, so leaving the screen needs no saving step. onGUI measures the
 * window and draws the current panel, and each panel draws BackButton last, which returns to the
 * menu or leaves for the showroom. The scroll positions of the menu and of the switches are kept
 * apart, so each panel keeps its own place.
 */
#include "screens/pos_scr.h"

#include "car/game_sounds.h"
#include "car/menu_music.h"
#include "engine/core/game_time.h"
#include "engine/platform/platform.h"
#include "engine/scene/world.h"
#include "progress/database_static.h"
#include "progress/detail_setting.h"
#include "progress/ghost_setting.h"
#include "progress/view_settings.h"
#include "texts/detail_texts.h"
#include "texts/guide_texts.h"
#include "texts/gui_tekst.h"
#include "texts/replay_texts.h"
#include "texts/input_texts.h"
#include "texts/look_texts.h"
#include "texts/slip_texts.h"
#include "gui/my_gui.h"
#include "screens/screen_common.h"

namespace {
// The settings skin's style of the controls list under the instructions.
constexpr int kControlsStyle = 9;
}  // namespace

void POS_SCR::start() {
    scrw = screens::ScreenW();
    scrh = screens::ScreenH();
    skin = screens::LoadSkin("settings/skin");
    bck = screens::LoadTexture("settings/background");
    // The switches show and flip these copies, which are read only here; a setting changed
    // elsewhere while the screen is open would not show.
    gaugekmh = DatabaseStatic::GetGaugeKMH();
    enginesound = DatabaseStatic::GetEngineSound();
    beepsound = DatabaseStatic::GetBeepSound();
    menumusic = DatabaseStatic::GetMenuMusic();
    reducedmotion = ViewSettings::GetReducedMotion();
    smoothedges = ViewSettings::GetSmoothEdges();
    records_ = SlipTexts::get(SlipTexts::Records);
    ghost = GhostSetting::Get();
    detail = DetailSetting::Get();
}

void POS_SCR::update() {
    if (engine::Input::backKeyDown()) ExitSettings();
}

void POS_SCR::ExitSettings() {
    GameSounds::Beep();
    screens::LoadSceneOnce("SHOWROOM");
}

void POS_SCR::onGUI() {
    // The window can change size at any time: the layout follows it.
    scrw = screens::ScreenW();
    scrh = screens::ScreenH();
    screens::DrawTexture({0.0f, 0.0f, scrw, scrh}, bck);
    // Returning here also keeps every button from being drawn, so nothing can be pressed while the
    // next scene loads.
    if (screens::SceneLoading()) {
        MyGUI::LoadingLabel(skin->custom(6));
        return;
    }
    // Tried in this order, so a panel opened from the menu is drawn in the same pass.
    if (mod == mode::main_menu) GUIMainMenu();
    if (mod == mode::game_settings) GUIGameSettings();
    if (mod == mode::game_instructions) GUIGameInstructions();
}

void POS_SCR::GUIMainMenu() {
    const float W = scrw;
    const float H = scrh;
    if (engine::Input::touchCount() > 0)
        scrollPosition.y += engine::Input::touch(0).deltaPosition.y * engine::Time::deltaTime() * 100.0f;
    screens::WheelScroll(scrollPosition, 0.08f * H);

    engine::Gui::setSkin(skin);
    // The rows lie in content 1.3 H tall seen through a view of 0.8 H. The returned position has
    // to be stored, or the view's own scrolling would be lost at the next pass.
    scrollPosition = engine::Gui::beginScrollView({0.0f, 0.0f, W, 0.8f * H}, scrollPosition,
                                                  {0.0f, 0.0f, 0.9f * W, 1.3f * H});
    engine::Style& style = skin->custom(4);
    const float left = W / 2.0f - 0.3f * W;
    const float bw = 0.6f * W;
    const float bh = 0.11f * W;
    // Top of row k, inside the scrolled content: at 1600 x 900 row 0 is at 9 and each further row
    // 230 lower, 176 of button and 54 of gap.
    auto top = [&](int k) { return 0.01f * H + static_cast<float>(k) * (0.11f * W + 0.06f * H); };

    if (MyGUI::Button(left, top(0), bw, bh, GUITekst::gamesettings(), style)) mod = mode::game_settings;
    if (MyGUI::Button(left, top(1), bw, bh, GUITekst::gameinstructions(), style)) mod = mode::game_instructions;
    if (MyGUI::Button(left, top(2), bw, bh, GUITekst::leaderBoard(), style)) myLeaderBoard.StartLeaderBoard();
    // Beside LEADERBOARD, in the margin right of the menu's column: the player's records.
    recordsStyle_ = style;
    // Set on the copy: style refers to the skin's own style, and shrinking that would carry over
    // to the other buttons that use it.
    recordsStyle_.fontSize = static_cast<int>(0.028f * W);
    // The loading test comes after the button call, so the button is drawn either way and only the
    // press is ignored.
    if (MyGUI::Button(left + bw + 0.015f * W, top(2), 0.17f * W, bh, records_, recordsStyle_) && !screens::SceneLoading()) {
        GameSounds::Beep();
        screens::LoadSceneOnce("RECORDS");
    }
    if (MyGUI::Button(left, top(3), bw, bh, GUITekst::switchaccount(), style)) myLeaderBoard.Logout();
    if (MyGUI::Button(left, top(4), bw, bh, GUITekst::saveloadgame(), style)) myLeaderBoard.ShowSelectUI();
    engine::Gui::endScrollView();

    // Drawn after the scroll view has ended, so BACK stays fixed on the screen while the rows
    // move.
    BackButton();
}

// Reads menumusic, so the field must hold the new value before this is called. The object is
// looked up at each call, and no pointer to it is kept.
void POS_SCR::ApplyMenuMusic() {
    engine::GameObject* o = engine::findObject("menumusic");
    MenuMusic* music = o ? o->getComponent<MenuMusic>() : nullptr;
    if (!music) return;  // no music object: only the stored setting changes
    if (menumusic)
        music->StartMusic();
    else
        music->StopMusic();
}

void POS_SCR::GUIGameSettings() {
    const float W = scrw;
    const float H = scrh;
    engine::Style& style = skin->custom(4);
    // At 1600 x 900 the first row is at about 62 and rows are about 162 apart. Row 4 therefore
    // runs from about 712 to 837, past the view's height of 756, and is reached by scrolling.
    auto top = [&](int k) { return 0.0694f * H + static_cast<float>(k) * (0.0781f * W + 0.0416f * H); };
    const float rowH = 0.0781f * W;
    const float labelX = 0.17f * W;
    const float labelW = 0.39f * W;
    const float buttonX = 0.17f * W + 0.39f * W + 0.1f * W;
    const float buttonW = 0.2f * W;
    // The return type is taken from GUITekst::on(), so the lambda hands on whatever type the texts
    // have.
    auto onOff = [](bool on) -> decltype(GUITekst::on()) { return on ? GUITekst::on() : GUITekst::off(); };

    // Rows past the fourth reach BACK: the rows scroll above it like the main menu (the
    // first four stand where they always stood).
    if (engine::Input::touchCount() > 0)
        settingsScroll.y += engine::Input::touch(0).deltaPosition.y * engine::Time::deltaTime() * 100.0f;
    screens::WheelScroll(settingsScroll, 0.08f * H);
    engine::Gui::setSkin(skin);
    // The view ends where BACK begins, 0.09 W above the bottom. The content is top(8) tall, one
    // step past the last row, index 7; a ninth row would need top(9) here.
    settingsScroll = engine::Gui::beginScrollView({0.0f, 0.0f, W, H - 0.09f * W}, settingsScroll,
                                                  {0.0f, 0.0f, 0.9f * W, top(8)});

    engine::Gui::label({labelX, top(0), labelW, rowH}, GUITekst::menumusic(), style);
    // The caption is worked out before the press is known, so a switch shows its new value from
    // the next pass. The other rows work the same way.
    if (MyGUI::Button(buttonX, top(0), buttonW, rowH, onOff(menumusic), style)) {
        menumusic = !menumusic;
        DatabaseStatic::SetMenuMusic(menumusic);
        // Unlike the other switches this one also acts at once on something already running, after
        // the new value is in place.
        ApplyMenuMusic();
    }
    engine::Gui::label({labelX, top(1), labelW, rowH}, GUITekst::enginesound(), style);
    if (MyGUI::Button(buttonX, top(1), buttonW, rowH, onOff(enginesound), style)) {
        enginesound = !enginesound;
        DatabaseStatic::SetEngineSound(enginesound);
    }
    engine::Gui::label({labelX, top(2), labelW, rowH}, GUITekst::gauge(), style);
    // The caption names the unit in use now, not the one a press would change to.
    if (MyGUI::Button(buttonX, top(2), buttonW, rowH, gaugekmh ? GUITekst::kmh() : GUITekst::MPH(), style)) {
        gaugekmh = !gaugekmh;
        DatabaseStatic::SetGaugeKMH(gaugekmh);
    }
    engine::Gui::label({labelX, top(3), labelW, rowH}, GUITekst::beep(), style);
    if (MyGUI::Button(buttonX, top(3), buttonW, rowH, onOff(beepsound), style)) {
        beepsound = !beepsound;
        DatabaseStatic::SetBeepSound(beepsound);
    }
    engine::Gui::label({labelX, top(4), labelW, rowH}, LookTekst::reducedmotion(), style);
    if (MyGUI::Button(buttonX, top(4), buttonW, rowH, onOff(reducedmotion), style)) {
        reducedmotion = !reducedmotion;
        ViewSettings::SetReducedMotion(reducedmotion);
    }
    engine::Gui::label({labelX, top(5), labelW, rowH}, LookTekst::smoothedges(), style);
    if (MyGUI::Button(buttonX, top(5), buttonW, rowH, onOff(smoothedges), style)) {
        smoothedges = !smoothedges;
        ViewSettings::SetSmoothEdges(smoothedges);
    }
    engine::Gui::label({labelX, top(6), labelW, rowH}, ReplayTexts::ghost(), style);
    if (MyGUI::Button(buttonX, top(6), buttonW, rowH, onOff(ghost), style)) {
        ghost = !ghost;
        GhostSetting::Set(ghost);
    }
    engine::Gui::label({labelX, top(7), labelW, rowH}, DetailTekst::detail(), style);
    if (MyGUI::Button(buttonX, top(7), buttonW, rowH, DetailTekst::mode(detail), style)) {
        // A setting with more than two values: each press steps to the next mode and stores it,
        // instead of flipping a bool.
        detail = DetailSetting::Next(detail);
        DetailSetting::Set(detail);
    }
    engine::Gui::endScrollView();
    BackButton();
}

void POS_SCR::GUIGameInstructions() {
    engine::Style& style = skin->custom(8);
    screens::SetFontSize(style, 0.05f, scrw);
    engine::Gui::label({0.0f, 0.0f, scrw, 0.72f * scrh}, GUITekst::instructionstext(), style);
    // The keys and pad buttons below the instructions: beside the BACK button, or on a screen
    // taller than wide across it above BACK, where beside it the lines would shrink past reading.
    engine::Style& controls = skin->custom(kControlsStyle);
    // Worked out in each pass, since the window may change shape; a square window counts as wide.
    const bool tall = scrh > scrw;
    screens::SetFontSize(controls, tall ? 0.04f : 0.02f, scrw);
    controls.wordWrap = tall;  // across a narrow screen a long line breaks rather than shrinks
    const float backTop = scrh - 0.09f * scrw;
    // At 900 x 1600 the panel starts at 1184 and is 326 tall, ending 9 above BACK at 1519. At 1600
    // x 900 it starts at x 512, clear of BACK's right edge at 480, and runs from 666 to 882.
    const engine::Rect panel = tall ? engine::Rect{0.02f * scrw, 0.74f * scrh, 0.96f * scrw, backTop - 0.01f * scrw - 0.74f * scrh}
                                    : engine::Rect{0.32f * scrw, 0.74f * scrh, 0.66f * scrw, 0.24f * scrh};
    // The advice for the start first: the car stands in N at GO.
    controlsText_.assign(GuideTekst::get(GuideTekst::ShiftUpHint)).append("\n").append(InputTekst::controls());
    engine::Gui::label(panel, controlsText_, controls);
    BackButton();
}

void POS_SCR::BackButton() {
    engine::Style& style = skin->custom(4);
    screens::SetFontSize(style, 0.05f, scrw);
    // The height of 0.09 of the width is also counted on by the switches' scroll view and by
    // backTop in the instructions, so the three must change together.
    if (MyGUI::Button(0.0f, scrh - 0.09f * scrw, 0.3f * scrw, 0.09f * scrw, GUITekst::back(), style)) {
        // When a panel sets main_menu here, onGUI has already passed its test for the menu, so the
        // menu is first drawn in the next pass.
        if (mod == mode::main_menu)
            ExitSettings();
        else
            mod = mode::main_menu;
    }
}
