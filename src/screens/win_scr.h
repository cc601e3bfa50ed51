#pragma once
// The result screen, scene "TROPHEY", shown after every race. It reads the outcome the race
// left in the store, counts a win and hands out its prize, or tells a losing player what to
// try next; then offers the next race on a random track or the way back to the showroom. The
// first win with the last car records the finished game and goes straight to "gameover".
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/gui/gui.h"
#include "engine/scene/script.h"
#include "progress/database.h"
#include "progress/prizes.h"
#include "screens/online_result_line.h"
#include "screens/slip_panel.h"

namespace engine {
class Texture;
}

class win_scr : public engine::Script {
public:
    enum class Winer { player, oponent, canceled, oponent_unused_upgrades, oponent_unused_car };

    std::shared_ptr<engine::Texture> background;
    std::shared_ptr<engine::Skin> skin;
    Database bp;
    Prizes ng;
    Winer winer = Winer::canceled;
    bool guiON = false;
    float scrw = 100.0f;
    float scrh = 100.0f;
    // The time slip of the race just finished (none for a race left before the line).
    screens::SlipPanel slip;
    // The online service's word on this race (nothing without a service).
    screens::OnlineResultLine online;

    void start() override;
    // Its pictures read ahead while the result screen loads (ScriptRegistry's preload).
    static void preload(engine::World& preview);
    void update() override;
    void onGUI() override;

    // REPLAY and SAVE (and the F5 key) for the race just run (win_scr_replay.cpp): the race
    // plays again in its scene and comes back here, or is written to a file.
    void GUIReplay();
    struct ReplayLayout {
        engine::Rect replay, save, versus, notice;  // notice: "Replay saved: ..." 
        int fontSize = 0;         // REPLAY and SAVE
        int versusFontSize = 0;   // the line against the best run
    };
    static ReplayLayout ComputeReplayLayout(float W, float H);
    void StartReplay();
    void SaveReplay();

    // True when fewer performance parts are installed on the car than are unlocked for it.
    bool AreThereAnyUnusedPerformanceParts(int carID);
    void ExitToShowroom();

private:
    // What the screen showed, kept while its race is replayed and taken back when the replay
    // comes back here; `race` is the replayed race's start, so a memo outlives no race.
    struct ResultMemo {
        Winer winer = Winer::canceled;
        std::string headline;
        std::int64_t race = 0;
    };
    static inline std::optional<ResultMemo> memo;
    static std::optional<ResultMemo> takeMemo();
    void LoadSlip(int carID);
    // The outcome and button texts, made once: a repaint allocates nothing.
    std::string headline_, nextRace_, showroom_;
    // The run whose shift costs the slip waits for (race/shift_costs_kept.h).
    std::optional<RunRecord> costsFor_;
    engine::Style versusStyle_;
};
