// A race with a false start and its restart, replayed: the replay plays the restart and the
// rest of the race to the line and leaves, as the race did, whenever the restart came and
// whatever pause or quit dialog came between the false start and the restart.
#include <gtest/gtest.h>

#include "race/replay_session.h"
#include "race_fixture.h"
#include "replay.h"
#include "replay_drive.h"

namespace {

using racetest::InputKind;

// Filled by playBack. A refused tape gives these defaults, so ended stays false and the caller's
// check on it fails too.
struct Played {
    racetest::Seen seen;
    bool ended = false;
    double stuckSeconds = 0.0;  // longest stretch with the false-start dialog up after the last restart
};

// Puts the session into playback before building the race, then runs frames of the given length in
// the tape's own track until the player is gone or 90 seconds have passed. Running out of time
// leaves ended false.
Played playBack(const ReplayTape& tape, double frame) {
    Played out;
    if (!ReplaySession::play(tape, "SHOWROOM")) {
        ADD_FAILURE() << "refused";
        return out;
    }
    racetest::RaceSetup setup;
    setup.scene = tape.track;
    racetest::Race race(setup);
    EXPECT_TRUE(race.loaded);
    racetest::Watcher w(race);
    // With no Restart on the tape this stays -1; the cast below turns it into 4294967295 and
    // adding 2 wraps to 1, so the dialog would be timed from step 2 on.
    long restartStep = -1;  // the last restart's
    // Each Restart overwrites the one before, so with two false starts the second one's dialog,
    // which is due before the last restart, is not counted as stuck.
    for (const ReplayMark& m : tape.marks)
        if (m.event == ReplayEvent::Restart) restartStep = m.step;
    double stuck = 0.0;
    while (race.player() && race.t() < 90.0) {
        w.frame(frame);
        MyPlayer* p = race.player();
        if (p && p->raceStep() > static_cast<std::uint32_t>(restartStep) + 2 && p->playerGUI == PlayerGUI::startedEarlier) {
            // Sums frame lengths while the dialog stays up without a break. One frame without it
            // starts the sum again from zero, while the longest stretch is kept.
            stuck += frame;
            out.stuckSeconds = std::max(out.stuckSeconds, stuck);
        } else {
            stuck = 0.0;
        }
    }
    out.ended = !race.player();
    out.seen = w.seen;
    return out;
}

TEST(ReplayRestart, AFalseStartAndItsRestartReplayToTheLine) {
    // Input times are in seconds. In the case of two false starts, the shift at 11.0 comes 4.5 s
    // after the restart at 6.5 and is early again; the shifts meant to launch come at least 5.05 s
    // after their restart, as 9.95 does after 4.9.
    const struct {
        const char* what;
        std::vector<racetest::ReplayInput> inputs;
    } cases[] = {
        {"restart while GO still shows", {{4.6, InputKind::ShiftUp}, {5.4, InputKind::Restart}, {10.6, InputKind::ShiftUp}, {12.0, InputKind::ShiftUp}, {14.0, InputKind::ShiftUp}}},
        {"restart after a long look", {{4.6, InputKind::ShiftUp}, {12.0, InputKind::Restart}, {17.1, InputKind::ShiftUp}, {18.5, InputKind::ShiftUp}, {20.5, InputKind::ShiftUp}}},
        {"in gear at READY", {{3.2, InputKind::ShiftUp}, {6.5, InputKind::Restart}, {11.6, InputKind::ShiftUp}, {13.0, InputKind::ShiftUp}}},
        {"two false starts", {{4.6, InputKind::ShiftUp}, {6.5, InputKind::Restart}, {11.0, InputKind::ShiftUp}, {12.5, InputKind::Restart}, {17.6, InputKind::ShiftUp}, {19.0, InputKind::ShiftUp}}},
        {"restart right after the check", {{4.6, InputKind::ShiftUp}, {4.9, InputKind::Restart}, {9.95, InputKind::ShiftUp}, {11.5, InputKind::ShiftUp}}},
        {"pause and resume during the message", {{4.6, InputKind::ShiftUp}, {5.5, InputKind::Pause}, {6.0, InputKind::Resume}, {7.0, InputKind::Restart}, {12.1, InputKind::ShiftUp}, {13.5, InputKind::ShiftUp}, {15.5, InputKind::ShiftUp}}},
        {"the quit dialog's NO during the message", {{4.6, InputKind::ShiftUp}, {5.5, InputKind::Quit}, {6.0, InputKind::No}, {7.0, InputKind::Restart}, {12.1, InputKind::ShiftUp}, {13.5, InputKind::ShiftUp}, {15.5, InputKind::ShiftUp}}},
        {"pause before GO after the check", {{4.6, InputKind::ShiftUp}, {4.9, InputKind::Pause}, {5.5, InputKind::Resume}, {6.5, InputKind::Restart}, {11.6, InputKind::ShiftUp}, {13.0, InputKind::ShiftUp}, {15.0, InputKind::ShiftUp}}},
        {"the quit dialog before GO after the check", {{4.6, InputKind::ShiftUp}, {4.9, InputKind::Quit}, {5.5, InputKind::No}, {6.5, InputKind::Restart}, {11.6, InputKind::ShiftUp}, {13.0, InputKind::ShiftUp}, {15.0, InputKind::ShiftUp}}},
        {"pause in the new countdown", {{4.6, InputKind::ShiftUp}, {6.5, InputKind::Restart}, {8.0, InputKind::Pause}, {9.0, InputKind::Resume}, {16.7, InputKind::ShiftUp}, {18.0, InputKind::ShiftUp}}},
    };
    for (const auto& c : cases) {
        for (double frame : {1.0 / 60.0, 1.0 / 30.0}) {
            SCOPED_TRACE(std::string(c.what) + " frame " + std::to_string(frame));
            racetest::Replay r;
            r.scene = "CITY";
            r.seed = 5;
            r.inputs = c.inputs;
            ReplaySession::reset();
            const racetest::Seen live = racetest::driveLive(r, frame);
            const ReplayTape* kept = ReplaySession::lastFinished();
            ASSERT_TRUE(kept) << "the live race did not finish";
            ASSERT_GE(kept->find(ReplayEvent::Restart), 0);
            const ReplayTape tape = *kept;
            // The replay runs at 60 frames a second even for a race driven at 30, so the two must
            // agree across different frame lengths.
            const Played p = playBack(tape, 1.0 / 60.0);
            EXPECT_TRUE(p.ended) << "the replay did not leave";
            // At 1/60 s a frame, five frames of dialog make 0.083 s and pass; seven make 0.117 s
            // and fail.
            EXPECT_LT(p.stuckSeconds, 0.1) << "the false-start dialog stayed up after the restart";
            EXPECT_EQ(p.seen, live) << "the replay's race is not the race";
        }
    }
}

}  // namespace
