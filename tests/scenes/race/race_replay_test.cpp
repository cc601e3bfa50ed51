// Recorded races: the same seed and inputs give the same race, and the checked-in
// recordings still give the outcomes written in them. A changed car model, countdown or
// opponent shows up here as a changed crossing time or winner.
//
// To record the files again after a deliberate change, run this test with
// RACE_REPLAY_RECORD=1; the expect lines are rewritten from the new outcomes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "replay.h"

namespace {

using racetest::InputKind;
using racetest::Replay;
using racetest::ReplayOutcome;

const std::filesystem::path kReplays = std::filesystem::path(__FILE__).parent_path() / "replays";

struct Recording {
    const char* file;
    const char* header;
    const char* winner;  // what the recording is for, independent of the figures recorded
    bool restarted;
};

const Recording kRecordings[] = {
    {"clean_win.replay", "# A clean win: first gear on GO, every change-up in the perfect band.\n", "PLAYER", false},
    {"loss.replay", "# A loss: a full-strength opponent, a late launch and over-revved changes.\n", "OPONENT", false},
    {"false_start_restart.replay",
     "# A false start at 4.6 s, the restart, then a clean race from the new countdown.\n", "PLAYER", true},
};

TEST(RaceReplay, CheckedInRecordingsGiveTheirRecordedOutcomes) {
    const bool record = std::getenv("RACE_REPLAY_RECORD") != nullptr;
    for (const Recording& rec : kRecordings) {
        SCOPED_TRACE(rec.file);
        const auto path = kReplays / rec.file;
        std::string error;
        const auto replay = racetest::loadReplay(path.string(), error);
        ASSERT_TRUE(replay) << error;
        const ReplayOutcome got = racetest::runReplay(*replay);
        if (record) {
            std::ofstream(path) << racetest::writeReplay(*replay, got, rec.header);
            continue;
        }
        ASSERT_TRUE(replay->expected) << rec.file << " has no expect lines; record it with RACE_REPLAY_RECORD=1";
        EXPECT_EQ(got, *replay->expected) << "the recorded race " << rec.file << " came out differently.\n"
                                          << "recorded:\n" << racetest::describe(*replay->expected)
                                          << "now:\n" << racetest::describe(got);
        // And the recording still shows what it was made to show.
        EXPECT_EQ(got.winner, rec.winner);
        EXPECT_TRUE(got.reachedResultScreen);
        EXPECT_EQ(got.errorLines, 0);
        ASSERT_TRUE(got.playerFinishStep && got.oponentFinishStep);
        if (std::string(rec.winner) == "PLAYER") EXPECT_LT(*got.playerFinishStep, *got.oponentFinishStep);
        else EXPECT_GT(*got.playerFinishStep, *got.oponentFinishStep);
        bool hasRestart = false;
        for (const auto& in : replay->inputs) hasRestart |= in.kind == InputKind::Restart;
        EXPECT_EQ(hasRestart, rec.restarted);
    }
}

TEST(RaceReplay, SameSeedAndInputsGiveTheSameRaceEveryRun) {
    std::string error;
    auto replay = racetest::loadReplay((kReplays / "clean_win.replay").string(), error);
    ASSERT_TRUE(replay) << error;
    // Pauses in the middle of the race as well: they must not change a thing but the times.
    replay->inputs.push_back({9.0, InputKind::Pause});
    replay->inputs.push_back({10.0, InputKind::Resume});
    const ReplayOutcome first = racetest::runReplay(*replay);
    for (int run = 0; run < 2; ++run) {
        const ReplayOutcome again = racetest::runReplay(*replay);
        EXPECT_EQ(again, first) << "run " << run + 2 << ":\n" << racetest::describe(again)
                                << "first run:\n" << racetest::describe(first);
    }
    ASSERT_TRUE(first.playerFinishStep);
}

TEST(RaceReplay, TheRecordedProgressSetsTheOpponentsStrength) {
    // Guards against a runner that ignores the recorded progress (and so proves nothing):
    // the same inputs against the opponent of a beginner give a later opponent.
    std::string error;
    auto replay = racetest::loadReplay((kReplays / "loss.replay").string(), error);
    ASSERT_TRUE(replay) << error;
    ASSERT_TRUE(replay->expected);
    replay->racesWon = 0;
    const ReplayOutcome weaker = racetest::runReplay(*replay);
    ASSERT_TRUE(weaker.oponentFinishStep && replay->expected->oponentFinishStep);
    EXPECT_GT(*weaker.oponentFinishStep, *replay->expected->oponentFinishStep);
}

TEST(RaceReplay, MalformedFilesAreRefusedWithTheLine) {
    const struct { const char* text; const char* error; } cases[] = {
        {"seed 1\ninput 5.0 jump\n", "line 2"},
        {"input 5.0\n", "line 1"},
        {"seed 1\nexpect ratings great\n", "line 2"},
        {"speed 9\n", "line 1"},
        {"input five up\n", "line 1"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(racetest::parseReplay(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    std::string error;
    const auto ok = racetest::parseReplay("# comment\nscene TUNEL\nseed 5 # trailing\ninput 5.00 up\n", error);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(ok->scene, "TUNEL");
    EXPECT_EQ(ok->seed, 5u);
    ASSERT_EQ(ok->inputs.size(), 1u);
    EXPECT_FALSE(ok->expected);
}

}  // namespace
