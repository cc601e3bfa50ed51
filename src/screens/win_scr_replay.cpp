// The result screen's replay buttons, REPLAY and SAVE side by side, shown only when the race
// just run finished and was kept, with the line against the ghost of the best run above
// them. On a wide screen they sit in the middle column under NEXT RACE, above the height of
// the SHOWROOM button (the time slip takes the columns either side); on a tall one in the
// bottom-right corner beside SHOWROOM.
#include <algorithm>

#include "car/game_sounds.h"
#include "engine/core/log.h"
#include "race/replay_session.h"
#include "screens/screen_common.h"
#include "screens/win_scr.h"
#include "texts/replay_texts.h"

win_scr::ReplayLayout win_scr::ComputeReplayLayout(float W, float H) {
    ReplayLayout l;
    const float m = 0.012f * W;
    const float nextW = 0.3125f * W, nextH = 0.1171f * W, showroomH = 0.1171f * W;
    if (W >= H) {
        const float left = W / 2.0f - nextW / 2.0f;
        const float y = H / 2.0f + nextH / 2.0f + m;
        const float h = std::min(0.06f * W, H - showroomH - m - y);
        const float w = (nextW - m) / 2.0f;
        l.replay = {left, y, w, h};
        l.save = {left + w + m, y, w, h};
        const float top = 0.15f * W + m;  // under the headline, above NEXT RACE
        l.versus = {left, top, nextW, H / 2.0f - nextH / 2.0f - m - top};
    } else {
        const float left = 0.39f * W + m;
        const float w = (W - left - 2.0f * m) / 2.0f;
        const float h = 0.6f * showroomH;
        l.replay = {left, H - h, w, h};
        l.save = {left + w + m, H - h, w, h};
        l.versus = {left, H - showroomH, W - left - m, showroomH - h};
    }
    l.fontSize = static_cast<int>(0.45f * l.replay.height);
    return l;
}

void win_scr::GUIReplay() {
    if (!ReplaySession::lastFinished()) return;
    const ReplayLayout l = ComputeReplayLayout(scrw, scrh);
    engine::Style& style = skin->custom(4);
    style.fontSize = l.fontSize;
    if (const auto v = ReplaySession::versusBest()) engine::Gui::label(l.versus, ReplayTexts::versusBest(*v), style);
    if (engine::Gui::button(l.replay, ReplayTexts::replay(), style)) StartReplay();
    if (engine::Gui::button(l.save, ReplayTexts::save(), style)) SaveReplay();
}

void win_scr::StartReplay() {
    const ReplayTape* tape = ReplaySession::lastFinished();
    if (!tape || screens::SceneLoading()) return;
    GameSounds::Beep();
    if (!ReplaySession::start(*tape, "TROPHEY", false)) return;  // refused, with its notice
    ReplaySession::keepResult({static_cast<int>(winer), ng.prizeString});
}

void win_scr::SaveReplay() {
    const ReplayTape* tape = ReplaySession::lastFinished();
    if (!tape) {
        ReplaySession::notice(ReplayTexts::noReplay());
        return;
    }
    GameSounds::Beep();
    std::string error;
    const std::string path = ReplaySession::save(*tape, ReplaySession::dataFolder(), error);
    if (path.empty()) {
        engine::Log::error("Replay: not saved: " + error);
        ReplaySession::notice(ReplayTexts::notSaved());
        return;
    }
    engine::Log::info("Replay: saved " + path);
    ReplaySession::notice(ReplayTexts::saved(ReplaySession::fileName(*tape)));
}
