// A race against a recorded run: the opponent's lane is the rival's car driven by its own
// presses from GO, so the slip's rival column is the rival's run to the millisecond, while
// the career counts no win and the run is recorded against the line-up's opponent.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/testing/harness.h"
#include "game_scripts.h"
#include "progress/database_static.h"
#include "progress/run_store.h"
#include "race/replay_session.h"
#include "race/replay_tape.h"
#include "race/rival_session.h"
#include "reliability/game_bot.h"

namespace {

// The tape of the race just run, as it was kept and sent.
ReplayTape lastTape() {
    const ReplayTape* t = ReplaySession::lastFinished();
    EXPECT_NE(t, nullptr);
    return t ? *t : ReplayTape{};
}

}  // namespace

TEST(RivalRace, RivalColumnIsTheRivalsRunAndTheCareerIsUntouched) {
    registerGameScripts();
    engine::testing::Harness h({.seed = 4});
    // The rival's run: a careful race shifting early.
    reliability::GameBot rivalBot(h, 4, true, 7000.0f);
    h.loadScene("STARTUP");
    ASSERT_TRUE(rivalBot.playRaces(1, 300.0));
    const std::optional<RunRecord> rivalRun = RunStore::lastRun();
    ASSERT_TRUE(rivalRun);
    ReplayTape rival = lastTape();
    rival.player.color = {0.1f, 0.2f, 0.9f, 1.0f};  // another player's paint: shown, never raced by it
    const int wonBefore = DatabaseStatic::GetRacesWon();

    // The player's race against it, shifting at the top of the band: a win.
    RivalSession::set(rival, "Rival Run");
    h.world().loadScene(rival.track);
    reliability::GameBot bot(h, 9, true, 8050.0f);
    ASSERT_TRUE(bot.playRaces(1, 300.0));
    EXPECT_EQ(RivalSession::tape(), nullptr);  // the result screen has taken it
    const std::optional<RunRecord> run = RunStore::lastRun();
    ASSERT_TRUE(run);
    ASSERT_NE(run->id, rivalRun->id);
    const auto& them = run->oponent;
    const auto& was = rivalRun->player;
    for (int m = 0; m < CarFigures::kMarks; ++m)
        EXPECT_NEAR(them.et[static_cast<std::size_t>(m)], was.et[static_cast<std::size_t>(m)], 0.0005) << "mark " << m;
    EXPECT_NEAR(them.reaction, was.reaction, 0.0005);
    EXPECT_NEAR(them.trapKmh, was.trapKmh, 0.05);
    // The player drove their own race: other figures than the rival's.
    EXPECT_GT(std::abs(run->player.et[CarFigures::kFinish] - was.et[CarFigures::kFinish]), 0.001);
    // A win, and the career is as it was.
    EXPECT_EQ(run->winner, "PLAYER");
    EXPECT_EQ(DatabaseStatic::GetRacesWon(), wonBefore);
    // The tape sent for it names the line-up's opponent, not the rival's car.
    const ReplayTape sent = lastTape();
    EXPECT_FALSE(sent.oponent == rival.player);
}
