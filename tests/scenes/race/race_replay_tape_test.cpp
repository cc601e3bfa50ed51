// A race keeps its tape; the tape played back gives the same race. The races are driven
// at frame rates that do not divide the fixed step, and played back at others, so a tape
// that depended on when frames fell (the countdown's waits, the finish check once a frame)
// would give other steps here. The replay is run on a store that says something else
// (another car, another strength, another winner) and must not write to it.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/prefs/pref_store.h"
#include "race/replay_session.h"
#include "race_fixture.h"
#include "replay.h"
#include "replay_drive.h"

namespace {

using racetest::InputKind;
using racetest::Race;
using racetest::RaceSetup;
using racetest::Seen;
using racetest::Watcher;
using racetest::driveLive;

const std::filesystem::path kReplays = std::filesystem::path(__FILE__).parent_path() / "replays";

// Plays `tape` on a store that disagrees with it, at frames of `frame` seconds; counts the
// store writes made while the race scene is up.
Seen playBack(const ReplayTape& tape, double frame, int& writes) {
    ReplaySession::play(tape, "SHOWROOM");
    RaceSetup setup;
    setup.scene = tape.track;
    setup.playerCar = tape.player.carID == 3 ? 4 : 3;
    setup.racesWon = 9;
    setup.winnerBefore = "OPONENT";
    Race race(setup);
    EXPECT_TRUE(race.loaded);
    writes = 0;
    engine::PrefStore::setWriteObserver([&](const engine::PrefWrite& w) {
        if (w.stage == engine::PrefWrite::Stage::Done && engine::world().findScript<MyPlayer>()) ++writes;
    });
    Watcher w(race);
    // The first frame ran inside loadScene; the replay starts from the scene's first step.
    while (race.player() && race.t() < 60.0) w.frame(frame);
    engine::PrefStore::setWriteObserver({});
    EXPECT_FALSE(race.player()) << "the replay did not end";
    EXPECT_EQ(race.winner(), "OPONENT") << "the replay changed the stored winner";
    return w.seen;
}

TEST(RaceReplayTape, ARaceAndItsReplayMeetTheSameStepsWinnerAndRatings) {
    const struct {
        const char* file;
        double liveFrame, replayFrame;
        const char* winner;  // what the case is there for
        bool restarted;
        int car = -1;        // the recording's car unless given
    } cases[] = {
        {"clean_win.replay", 1.0 / 60.0, 0.02, "PLAYER", false},
        {"clean_win.replay", 0.02, 1.0 / 33.0, "PLAYER", false},
        {"loss.replay", 1.0 / 45.0, 1.0 / 60.0, "OPONENT", false},
        {"false_start_restart.replay", 1.0 / 60.0, 1.0 / 24.0, "PLAYER", true},
        {"false_start_restart.replay", 1.0 / 33.0, 0.02, "PLAYER", true},
        {"clean_win.replay", 1.0 / 60.0, 1.0 / 33.0, "PLAYER", false, 10},  // the last car
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " live frame " + std::to_string(c.liveFrame) + " replay frame " +
                     std::to_string(c.replayFrame));
        std::string error;
        auto replay = racetest::loadReplay((kReplays / c.file).string(), error);
        ASSERT_TRUE(replay) << error;
        if (c.car >= 0) replay->car = c.car;
        ReplaySession::reset();
        const Seen live = driveLive(*replay, c.liveFrame);
        const ReplayTape* kept = ReplaySession::lastFinished();
        ASSERT_TRUE(kept) << "a finished race keeps its tape";
        ASSERT_GT(live.player, 0);
        ASSERT_GT(live.oponent, 0);
        ASSERT_FALSE(live.ratings.empty());
        ASSERT_GT(live.line, 0.0);
        EXPECT_EQ(live.winner, c.winner);
        const ReplayTape tape = *kept;
        EXPECT_EQ(tape.find(ReplayEvent::Restart) >= 0, c.restarted);
        EXPECT_EQ(tape.track, replay->scene);
        EXPECT_EQ(tape.racesWon, replay->racesWon);
        EXPECT_EQ(tape.player.carID, replay->car);

        // Through the stored form, as a file would carry it.
        ReplayTape decoded;
        ASSERT_EQ(decodeReplay(encodeReplay(tape), decoded), ReplayRefusal::None);
        int writes = -1;
        const Seen again = playBack(decoded, c.replayFrame, writes);
        EXPECT_EQ(again, live);
        EXPECT_EQ(writes, 0) << "a replay wrote to the store";
    }
}

TEST(RaceReplayTape, AQuitRaceKeepsNoTapeAndANewRaceForgetsTheLastOne) {
    std::string error;
    const auto replay = racetest::loadReplay((kReplays / "clean_win.replay").string(), error);
    ASSERT_TRUE(replay) << error;
    ReplaySession::reset();
    driveLive(*replay, 0.02);
    ASSERT_TRUE(ReplaySession::lastFinished());

    Race race;
    ASSERT_TRUE(race.loaded);
    EXPECT_FALSE(ReplaySession::lastFinished()) << "the result screen would offer the race before";
    race.runTo(8.0);
    race.h.pressKey(engine::Key::Back);  // quit dialog
    race.h.runFrames(2);
    const engine::GuiRecord* yes = race.control("YES");
    ASSERT_TRUE(yes);
    race.h.tap(yes->rect.center());
    race.h.runUntilScene("TROPHEY", 2.0);
    EXPECT_FALSE(ReplaySession::lastFinished());
}

}  // namespace
