// The result screen's REPLAY and SAVE, with the line against the best run's ghost above
// them: shown only for a race just run to the finish and kept, in room the slip leaves free.
#include <algorithm>

#include "car/game_sounds.h"
#include "engine/core/log.h"
#include "engine/gui/text_fit.h"
#include "gui/notice_line.h"
#include "race/replay_session.h"
#include "screens/screen_common.h"
#include "screens/win_scr.h"
#include "texts/replay_texts.h"

win_scr::ReplayLayout win_scr::ComputeReplayLayout(float W, float H) {
    ReplayLayout l;
    const float m = 0.012f * W;
    const float nextW = 0.3125f * W, nextH = 0.1171f * W, showroomH = 0.1171f * W;
    const float minButtonH = 0.04f * W;
    if (W >= H) {
        const float left = W / 2.0f - nextW / 2.0f;
        const float y = H / 2.0f + nextH / 2.0f + m;
        const float h = std::min(0.06f * W, H - showroomH - m - y);
        const float top = 0.15f * W + m;  // under the headline, above NEXT RACE
        const float versusH = H / 2.0f - nextH / 2.0f - m - top;
        if (h >= minButtonH && versusH >= 0.03f * W) {
            const float w = (nextW - m) / 2.0f;
            l.replay = {left, y, w, h};
            l.save = {left + w + m, y, w, h};
            l.versus = {left, top, nextW, versusH};
            const float nx = std::max(left, 0.39f * W + m), ny = y + h + m;
            l.notice = {nx, ny, left + nextW - nx, std::min(0.09f * W, H - m - ny)};
        } else {
            // A screen wider than about 2:1 leaves no room under NEXT RACE: the band right of
            // SHOWROOM and left of the figures, from under NEXT RACE to the bottom.
            const float bandX = 0.39f * W + m, bandRight = W / 2.0f + nextW / 2.0f;
            const float bandW = bandRight - bandX, bandH = H - y;
            const float bh = std::min(0.06f * W, 0.5f * bandH);
            const float w = (bandW - m) / 2.0f;
            l.replay = {bandX, H - bh, w, bh};
            l.save = {bandX + w + m, H - bh, w, bh};
            const float free = bandH - bh - 2.0f * m;  // a line for the best, two for the notice
            l.versus = {bandX, y, bandW, 0.4f * free};
            l.notice = {bandX, y + 0.4f * free + m, bandW, 0.6f * free};
        }
    } else {
        const float left = 0.39f * W + m;
        const float w = (W - left - 2.0f * m) / 2.0f;
        const float h = 0.6f * showroomH;
        l.replay = {left, H - h, w, h};
        l.save = {left + w + m, H - h, w, h};
        l.versus = {left, H - showroomH, W - left - m, showroomH - h};
        l.notice = screens::SlipPanel::noticeStrip(W, H);  // the figures leave it free
    }
    l.fontSize = static_cast<int>(0.45f * l.replay.height);
    // One line across its box: no taller than half the box, no wider than its width holds
    // (about 13 ems for "0.123 s behind your best").
    l.versusFontSize = static_cast<int>(std::min({0.45f * l.replay.height, 0.5f * l.versus.height, l.versus.width / 13.0f}));
    return l;
}

void win_scr::GUIReplay() {
    if (!ReplaySession::lastFinished()) return;
    const ReplayLayout l = ComputeReplayLayout(scrw, scrh);
    NoticeLine::placeHere(l.notice);
    engine::Style& style = skin->custom(4);
    style.fontSize = l.fontSize;
    if (const auto v = ReplaySession::versusBest()) {
        versusStyle_ = screens::PlainTextStyle(style, engine::TextAnchor::MiddleCenter);
        const std::string line = ReplayTexts::versusBest(*v);
        versusStyle_.fontSize = engine::TextFit::fitSize(skin->font, versusStyle_.bold, line, l.versusFontSize,
                                                         l.versus.width, l.versus.height, false);
        engine::Gui::label(l.versus, line, versusStyle_);
    }
    if (engine::Gui::button(l.replay, ReplayTexts::replay(), style)) StartReplay();
    if (engine::Gui::button(l.save, ReplayTexts::save(), style)) SaveReplay();
}

void win_scr::StartReplay() {
    const ReplayTape* tape = ReplaySession::lastFinished();
    if (!tape || screens::SceneLoading()) return;
    GameSounds::Beep();
    if (!ReplaySession::start(*tape, "TROPHEY", false)) return;  // refused, with its notice
    memo = ResultMemo{winer, ng.prizeString, tape->when};
}

void win_scr::SaveReplay() {
    const ReplayTape* tape = ReplaySession::lastFinished();
    if (!tape) {
        NoticeLine::show(ReplayTexts::noReplay());
        return;
    }
    GameSounds::Beep();
    std::string error;
    const std::string path = ReplaySession::save(*tape, ReplaySession::dataFolder(), error);
    if (path.empty()) {
        engine::Log::error("Replay: not saved: " + error);
        NoticeLine::show(ReplayTexts::notSaved());
        return;
    }
    engine::Log::info("Replay: saved " + path);
    NoticeLine::show(ReplayTexts::saved(ReplaySession::fileName(*tape)));
}
