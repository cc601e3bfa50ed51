// What each shift cost, kept with the run: the live result screen, the result after its
// replay and RECORDS show the same cost texts for one run, read back from the store in a
// later session, and worked out again from the kept replay when the row is gone or damaged.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "progress/run_store.h"
#include "progress/shift_cost_store.h"
#include "race/replay_session.h"
#include "race/shift_costs.h"
#include "race/shift_costs_kept.h"
#include "screens/records_screen.h"
#include "screens/win_scr.h"
#include "replay_drive.h"

namespace {

const std::filesystem::path kReplays = std::filesystem::path(__FILE__).parent_path() / "replays";
using Texts = std::vector<std::string>;

Texts costColumn(const std::vector<screens::SlipPanel::ShiftRow>& rows) {
    Texts out;
    for (const auto& r : rows) out.push_back(r[4]);
    return out;
}

Texts asTexts(const std::vector<double>& seconds) {
    Texts out;
    for (double s : seconds) out.push_back(screens::SlipPanel::costText(s));
    return out;
}

// Frames until `texts` has its costs (every cell filled), at most about two seconds.
template <class F>
Texts waitForCosts(racetest::Race& race, F texts) {
    for (int k = 0; k < 400; ++k) {
        const Texts t = texts();
        if (!t.empty() && std::none_of(t.begin(), t.end(), [](const std::string& s) { return s.empty(); })) return t;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        race.h.runFrames(1);
    }
    return texts();
}

void sql(const char* text) {
    engine::Prefs::withDatabase([&](sqlite3* db) { return sqlite3_exec(db, text, nullptr, nullptr, nullptr) == SQLITE_OK; });
}

TEST(ShiftCostsKept, TheResultItsReplayAndRecordsShowTheSameCostsForOneRun) {
    ReplaySession::reset();
    shiftCostsKept::reset();
    std::string error;
    const auto rec = racetest::loadReplay((kReplays / "clean_win.replay").string(), error);
    ASSERT_TRUE(rec) << error;
    racetest::Race race(racetest::setupOf(*rec));
    ASSERT_TRUE(race.loaded);
    ASSERT_TRUE(racetest::driveToResult(race, *rec));

    auto resultTexts = [&] {
        auto* screen = race.h.world().findScript<win_scr>();
        return screen ? costColumn(screen->slip.shiftTexts()) : Texts{};
    };
    auto recordsTexts = [&] {
        auto* screen = race.h.world().findScript<RecordsScreen>();
        return screen ? costColumn(screen->lastShifts()) : Texts{};
    };
    std::vector<double> raced;
    for (const ShiftCost& c : shiftCosts(*ReplaySession::lastFinished())) raced.push_back(c.seconds);
    ASSERT_GE(raced.size(), 3u);
    const Texts expected = asTexts(raced);

    const Texts live = waitForCosts(race, resultTexts);
    EXPECT_EQ(live, expected) << "the live result: the race's tape raced again";
    const std::optional<RunRecord> run = RunStore::lastRun();
    ASSERT_TRUE(run);
    const std::optional<std::vector<double>> stored = ShiftCostStore::get(*run);
    ASSERT_TRUE(stored) << "kept with the run once they were in";
    EXPECT_EQ(asTexts(*stored), live);

    ASSERT_TRUE(race.h.press("REPLAY"));
    ASSERT_TRUE(race.h.runUntilScene(rec->scene, 2.0));
    ASSERT_TRUE(race.h.runUntilScene("TROPHEY", 40.0));
    EXPECT_EQ(waitForCosts(race, resultTexts), live) << "the result after its replay";

    ASSERT_TRUE(race.h.loadScene("RECORDS"));
    race.h.runFrames(1);
    EXPECT_EQ(recordsTexts(), live) << "RECORDS, in the same session: at once";
    EXPECT_NE(race.h.findControl(live.back(), engine::GuiRecord::Kind::Label), nullptr) << "and drawn";

    // A later session: nothing in memory, no race just run; the store's row.
    shiftCostsKept::reset();
    ReplaySession::reset();
    ASSERT_TRUE(race.h.loadScene("RECORDS"));
    race.h.runFrames(1);
    EXPECT_EQ(recordsTexts(), live) << "read back from the store";

    // No row (an older game's run), then a damaged one: raced again from the kept replay,
    // the same texts, and kept again.
    struct Damage {
        const char* sql;
        int lines;  // log lines about it
    };
    for (const Damage& d : {Damage{"DELETE FROM shift_costs", 0}, Damage{"UPDATE shift_costs SET costs = '0.1;junk'", 1},
                            Damage{"UPDATE shift_costs SET costs = substr(costs, instr(costs, ';') + 1)", 1}}) {
        const char* damage = d.sql;
        SCOPED_TRACE(damage);
        sql(damage);
        shiftCostsKept::reset();
        engine::Log::clearCaptured();
        ASSERT_TRUE(race.h.loadScene("RECORDS"));
        EXPECT_EQ(waitForCosts(race, recordsTexts), live);
        const std::optional<std::vector<double>> again = ShiftCostStore::get(*run);
        ASSERT_TRUE(again);
        EXPECT_EQ(asTexts(*again), live);
        EXPECT_EQ(engine::Log::countContaining("Shift costs"), d.lines);
    }
}

}  // namespace
