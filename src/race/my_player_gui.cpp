// The race overlay: pause/resume, the quit and false-start dialogs, and the gear controls
// with the rev gauge and the read-out. Everything is redrawn on every GUI pass at sizes
// taken from the current screen width.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_time.h"
#include "engine/core/random.h"
#include "engine/gui/text_fit.h"
#include "engine/platform/platform.h"
#include "engine/scene/world.h"
#include "race/my_player.h"
#include "race/race_rules.h"
#include "race/replay_ghost.h"
#include "texts/guide_texts.h"
#include "texts/gui_tekst.h"
#include "texts/replay_texts.h"
#include "gui/my_gui.h"
#include "gui/notice_line.h"

namespace {
// Custom styles of the shifter skin, by index.
constexpr int kShiftUpStyle = 0;
constexpr int kShiftDownStyle = 1;
constexpr int kReadoutStyle = 2;
constexpr int kDialogButtonStyle = 3;
constexpr int kDialogHeadingStyle = 4;
constexpr int kPauseStyle = 5;
constexpr int kResumeStyle = 6;
constexpr int kLoadingStyle = 7;

// Keys and pad buttons that shift, besides the two round buttons.
constexpr engine::Key kShiftUpKeys[] = {engine::Key::Up, engine::Key::W, engine::Key::PadA, engine::Key::PadRightShoulder};
constexpr engine::Key kShiftDownKeys[] = {engine::Key::Down, engine::Key::S, engine::Key::PadX,
                                          engine::Key::PadLeftShoulder};

template <std::size_t N>
bool anyKeyDown(const engine::Key (&keys)[N]) {
    for (engine::Key k : keys)
        if (engine::Input::keyDown(k)) return true;
    return false;
}

// A short buzz of the pad for a perfect upshift.
constexpr float kPerfectRumble = 0.6f;
constexpr int kPerfectRumbleMs = 120;

void drawPicture(const engine::Rect& r, const std::shared_ptr<engine::Texture>& t) {
    if (t) engine::Gui::drawTexture(r, t);  // a missing picture draws nothing
}
}  // namespace

engine::Style& MyPlayer::style(int index) { return shifterSkin->custom(index); }

void MyPlayer::onGUI() {
    screenWidth = static_cast<float>(engine::Screen::width());
    screenHeight = static_cast<float>(engine::Screen::height());
    if (!shifterSkin || !autoCR) return;  // not started yet
    layout_ = HudLayout::compute(screenWidth, screenHeight);
    // On a tall screen the mirror reaches down beside the rating: the read-out shrinks to keep off it.
    if (screenHeight > screenWidth) layout_.readoutFontSize = readoutSizeClearOfMirror(layout_.readoutFontSize);
    NoticeLine::placeHere(layout_.shiftPrompt);  // a notice still up: above the gear buttons

    if (engine::world().loadInProgress()) {
        MyGUI::LoadingLabel(style(kLoadingStyle));
        return;
    }
    if (replaying()) GUIReplay();
    if (playerGUI == PlayerGUI::none) return;
    GUIPause();
    // Re-read after each part: a press earlier in this pass changes the rest of it.
    if (playerGUI == PlayerGUI::quit) GUIQuit();
    if (playerGUI == PlayerGUI::startedEarlier) GUIStartedEarlier();
    if (playerGUI == PlayerGUI::controls) GUIControl();
}

int MyPlayer::readoutSizeClearOfMirror(int size) {
    const engine::Camera* cam = cameraMirror ? cameraMirror->getComponent<engine::Camera>() : nullptr;
    if (!cam) return size;
    const std::string ratings[] = {GUITekst::badshift(), GUITekst::goodshift(), GUITekst::perfectshift()};
    std::string speed = "888 ";
    speed += gaugekmh ? GUITekst::kmh() : GUITekst::MPH();
    std::string gear = "7";
    gear += GUITekst::gear();
    const auto key = std::make_tuple(screenWidth, screenHeight, size, speed, gear);
    if (key == readoutFitKey_) return readoutFitSize_;
    // The widest lines the read-out can show: the speed, the gear, a blank, a rating's two words.
    std::vector<std::string_view> lines = {speed, gear, ""};
    for (std::string_view r : ratings)
        for (std::size_t from = 1, end; from < r.size(); from = end + 1) {  // each rating opens with a line feed
            end = std::min(r.find('\n', from), r.size());
            lines.push_back(r.substr(from, end - from));
        }
    const engine::Vec4 v = cam->viewport;  // normalised, y up
    const float mirrorRight = (v.x + v.z) * screenWidth, mirrorBottom = (1.0f - v.y) * screenHeight;
    const engine::Style& st = style(kReadoutStyle);
    const std::string& font = engine::Gui::skin().font;
    const float right = layout_.readout.x + layout_.readout.width - static_cast<float>(st.padding.right);
    auto clear = [&](int px) {
        const float lineH = engine::TextFit::measure(font, st.bold, "X", px, false, 0.0f).height;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // Rows 3 and 4 of the read-out hold a rating's two words, whichever rating it is.
            const std::size_t row = i < 3 ? i : 3 + (i - 3) % 2;
            const float top = layout_.readout.y + static_cast<float>(st.padding.top) + static_cast<float>(row) * lineH;
            if (top >= mirrorBottom) continue;
            if (right - engine::TextFit::measure(font, st.bold, lines[i], px, false, 0.0f).width < mirrorRight) return false;
        }
        return true;
    };
    int px = size;
    while (px > 1 && !clear(px)) --px;
    readoutFitKey_ = key;
    readoutFitSize_ = px;
    return px;
}

void MyPlayer::GUIPause() {
    if (!pause) {
        if (engine::Gui::button(layout_.pauseButton, "", style(kPauseStyle))) {
            beforeViewerPause_ = playerGUI;
            Pause(true);
            playerGUI = PlayerGUI::pause;
        }
    } else if (playerGUI != PlayerGUI::quit) {  // the quit dialog has the screen to itself
        if (engine::Gui::button(layout_.resumeButton, "", style(kResumeStyle))) {
            Pause(false);
            playerGUI = afterPause();
        }
    }
}

PlayerGUI MyPlayer::afterPause() const {
    // A replay goes on showing what it showed. A race returns to its controls, or to the
    // false-start message while that false start stands: only RESTART goes on from there.
    if (replaying()) return beforeViewerPause_;
    return referee_.falseStarted() ? PlayerGUI::startedEarlier : PlayerGUI::controls;
}

void MyPlayer::GUIQuit() {
    engine::Style& heading = style(kDialogHeadingStyle);
    heading.fontSize = layout_.dialogFontSize;
    engine::Gui::box(layout_.quitBox, "QUIT?", heading);

    engine::Style& buttons = style(kDialogButtonStyle);
    buttons.fontSize = layout_.dialogFontSize;
    if (engine::Gui::button(layout_.yesButton, "YES", buttons)) {
        playerGUI = PlayerGUI::none;
        LoadLevelExit();
    }
    if (engine::Gui::button(layout_.noButton, "NO", buttons)) {
        Pause(false);
        playerGUI = afterPause();
    }
    if (quitFocusNo_ && engine::Gui::isRepaint()) {
        engine::Gui::takeFocus();
        quitFocusNo_ = false;
    }
}

void MyPlayer::GUIStartedEarlier() {
    engine::Style& heading = style(kDialogHeadingStyle);
    heading.fontSize = layout_.dialogFontSize;
    engine::Gui::label(layout_.startedEarlierLabel, GUITekst::youstartedearlier(), heading);

    engine::Style& buttons = style(kDialogButtonStyle);
    buttons.fontSize = layout_.dialogFontSize;
    if (engine::Gui::button(layout_.restartButton, GUITekst::restart(), buttons) && !replaying()) {
        playerGUI = PlayerGUI::none;
        RestartLevel();
    }
}

void MyPlayer::ShiftUpPressed() {
    note(ReplayEvent::ShiftUp);
    shiftinfo = raceRules::playerEvent(ReplayEvent::ShiftUp, *autoCR, slip_, finishLineZ).rating;
    shiftinfotimer = engine::Time::time() + 2.0f;
    if (shiftinfo == hud::kPerfect) engine::Input::rumble(kPerfectRumble, kPerfectRumbleMs);
}

void MyPlayer::ShiftDownPressed() {
    note(ReplayEvent::ShiftDown);
    raceRules::playerEvent(ReplayEvent::ShiftDown, *autoCR, slip_, finishLineZ);
}

void MyPlayer::GUIReplay() {
    // The word REPLAY on its backing just above the way back, bottom left: clear of the
    // pause button, the progress strip, the mirror and the read-out (top) and of the gauge
    // and the shift buttons (bottom centre).
    static engine::Style title;  // outlives the pass, whose record points at it
    title = style(kDialogHeadingStyle);
    title.alignment = engine::TextAnchor::MiddleCenter;
    title.wordWrap = false;
    title.fontSize = layout_.replayFontSize;
    engine::Gui::label(layout_.replayBanner, ReplayTexts::replay(), title);
    engine::Style& buttons = style(kDialogButtonStyle);
    buttons.fontSize = layout_.replayFontSize;
    if (engine::Gui::button(layout_.replayBack, ReplayTexts::back(), buttons)) LoadLevelExit();
}

void MyPlayer::GUIShiftPrompt() {
    // A new player may wait in N at GO: a second after the GO that counted, the race says what to do.
    constexpr long kPromptSteps = static_cast<long>(1.0 / engine::Time::kFixedStep + 0.5);
    if (finished || referee_.goStep() < 0 || autoCR->getGear() != 0) return;
    if (static_cast<long>(referee_.raceStep()) - referee_.goStep() < kPromptSteps) return;
    // The pass record keeps a pointer to the style: one that outlives the pass.
    static engine::Style prompt;
    prompt = style(kDialogHeadingStyle);
    prompt.alignment = engine::TextAnchor::MiddleCenter;
    prompt.wordWrap = false;
    prompt.fontSize = layout_.promptFontSize;
    engine::Gui::box(layout_.shiftPrompt, GuideTekst::get(GuideTekst::ShiftUpPrompt), prompt);
}

void MyPlayer::PadPause() {
    if (!shifterSkin || !autoCR || engine::world().loadInProgress()) return;
    // Exactly what the pause or the resume button does, in the states where one is drawn.
    if (playerGUI == PlayerGUI::none || playerGUI == PlayerGUI::quit) return;
    if (!pause) beforeViewerPause_ = playerGUI;
    Pause(!pause);
    playerGUI = pause ? PlayerGUI::pause : afterPause();
}

std::string MyPlayer::ratingText() const {
    if (!(engine::Time::time() < shiftinfotimer)) return {};
    switch (shiftinfo) {
        case hud::kBad: return GUITekst::badshift();
        case hud::kGood: return GUITekst::goodshift();
        case hud::kPerfect: return GUITekst::perfectshift();
        default: return {};
    }
}

void MyPlayer::GUIControl() {
    const HudLayout& l = layout_;
    // The desktop keys and the pad's shift buttons act as the gear buttons, in the same place
    // of the frame (the GUI pass, once per frame on the repaint) and only while they are drawn.
    for (engine::Key k : kShiftUpKeys) engine::Gui::claimKey(k);
    for (engine::Key k : kShiftDownKeys) engine::Gui::claimKey(k);
    const bool keys = engine::Gui::isRepaint();
    const bool keyUp = keys && anyKeyDown(kShiftUpKeys);
    const bool keyDown = keys && anyKeyDown(kShiftDownKeys);
    // In a replay the buttons show and the tape shifts.
    const bool up = engine::Gui::button(l.shiftUpButton, "", style(kShiftUpStyle)) || keyUp;
    const bool down = engine::Gui::button(l.shiftDownButton, "", style(kShiftDownStyle)) || keyDown;
    if (up && !replaying()) ShiftUpPressed();
    if (down && !replaying()) ShiftDownPressed();

    drawPicture(l.gauge, clock);
    const float rpm = autoCR->RPM;
    switch (hud::shiftLight(rpm)) {
        case hud::Light::Red: drawPicture(l.shiftLight, lightRed); break;
        case hud::Light::Yellow: drawPicture(l.shiftLight, lightYellow); break;
        case hud::Light::Green: drawPicture(l.shiftLight, lightGreen); break;
    }

    const int gear = autoCR->getGear();
    hud::writeReadout(readout_, hud::speedFigure(autoCR->speedKMH, gaugekmh),
                      gaugekmh ? GUITekst::kmh() : GUITekst::MPH(), gear, GUITekst::gear(),
                      ratingText());
    engine::Style& readoutStyle = style(kReadoutStyle);
    readoutStyle.fontSize = l.readoutFontSize;
    engine::Gui::label(l.readout, readout_, readoutStyle);

    if (startTextureEnabled) drawPicture(l.countdown, shown_texture);
    GUIShiftPrompt();

    if (const WholeCar* rival = oponentCar(); autoCR->Car && rival && rival->Car)
        strip_.draw(l.W, l.H, autoCR->Car->transform().position().z, rival->Car->transform().position().z,
                    finishLineZ, ghost_ && ghost_->car().Car ? ghost_->car().Car->transform().position().z : NAN);

    // The idle needle trembles; the tremble is cosmetic and never touches the race's stream.
    const float t = hud::needleTrembles(rpm, autoCR->gasON) ? engine::CosmeticRandom::range(0.09f, 0.11f)
                                                            : rpm / 9000.0f;
    // The rotation stays for the rest of the pass: the needle is the last thing drawn.
    engine::Gui::rotateAroundPivot(static_cast<float>(hud::needleAngle(t)), l.needlePivot);
    drawPicture(l.gauge, needle);
}
