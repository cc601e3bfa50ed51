// The one-call re-race against the race scene: each recorded race is driven live through
// keys and taps, and the tape it kept is run again off screen; every figure of both slips,
// the steps of both crossings, the winner, the line and the ratings must be the race's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "race/replay_session.h"
#include "race/rerace.h"
#include "race_fixture.h"
#include "replay.h"
#include "replay_drive.h"

namespace {

using racetest::Seen;

const std::filesystem::path kReplays = std::filesystem::path(__FILE__).parent_path() / "replays";

racetest::Replay recorded(const char* file) {
    std::string error;
    auto r = racetest::loadReplay((kReplays / file).string(), error);
    EXPECT_TRUE(r) << error;
    return r ? *r : racetest::Replay{};
}

// What the re-race gives, in the terms the race scene is watched in.
Seen seenOf(const RaceResult& r) {
    Seen s;
    s.player = r.playerCrossStep;
    s.oponent = r.oponentCrossStep;
    s.winner = r.winner;
    s.line = r.lineSeconds;
    for (const RunShift& sh : r.shifts()) s.ratings.push_back(sh.rating);
    racetest::slipFigures(r.player, s.slip);
    racetest::slipFigures(r.oponent, s.slip);
    return s;
}

struct Case {
    const char* file;
    double frame;  // the live race's frame length
    const char* winner;
};

// A false start whose restart comes while the GO picture still shows, then a loss.
racetest::Replay lateFalseStart() {
    racetest::Replay r = recorded("false_start_restart.replay");
    r.scene = "CANAL";
    r.seed = 21;
    r.racesWon = 6;
    r.inputs = {{4.10, racetest::InputKind::ShiftUp}, {5.40, racetest::InputKind::Restart},
                {10.60, racetest::InputKind::ShiftUp}, {12.0, racetest::InputKind::ShiftUp},
                {14.0, racetest::InputKind::ShiftUp}};
    return r;
}

TEST(Rerace, EachRecordedRaceRunAgainFromItsTapeGivesTheSlipTheRaceShowed) {
    struct Run {
        racetest::Replay replay;
        double frame;
        bool falseStart;
    };
    const Run runs[] = {
        {recorded("clean_win.replay"), 1.0 / 60.0, false},
        {recorded("loss.replay"), 1.0 / 45.0, false},
        {recorded("false_start_restart.replay"), 1.0 / 33.0, true},
        {lateFalseStart(), 1.0 / 60.0, true},
    };
    std::set<std::string> winners;
    for (const Run& run : runs) {
        SCOPED_TRACE(run.replay.scene + " seed " + std::to_string(run.replay.seed));
        ReplaySession::reset();
        const Seen live = racetest::driveLive(run.replay, run.frame);
        const ReplayTape* kept = ReplaySession::lastFinished();
        ASSERT_TRUE(kept);
        ASSERT_GT(live.player, 0);
        EXPECT_EQ(kept->find(ReplayEvent::Restart) >= 0, run.falseStart);

        const RaceResult again = rerace(*kept);
        ASSERT_TRUE(again.ok()) << again.why;
        const Seen got = seenOf(again);
        // The slip keeps the upshifts of the run that counted: not the false start's.
        Seen expected = live;
        if (run.falseStart) expected.ratings.erase(expected.ratings.begin());
        EXPECT_EQ(got, expected);
        winners.insert(again.winner);

        // The same from the stored form.
        const RaceResult fromBytes = rerace(encodeReplay(*kept));
        ASSERT_TRUE(fromBytes.ok()) << fromBytes.why;
        EXPECT_EQ(seenOf(fromBytes), got);
    }
    EXPECT_EQ(winners.size(), 2u) << "the races cover a win and a loss";
}

}  // namespace
