// The stored runs: a run written and read back whole, the race just finished, bests, the
// bound on storage, and stores that predate the tables, hold a foreign one or a newer one.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"
#include "progress/run_store.h"

namespace {

// A won run whose last mark is `et`; the earlier marks stay fixed. The reaction is 0.22, so
// sampleRun(12.0) has an R/T + ET of 12.22. NAN stands for a mark or speed the car never reached.
RunRecord sampleRun(double et = 12.5, const char* track = "CITY", int car = 2) {
    RunRecord r;
    r.when = 1766570000;
    r.car = car;
    r.oponentCar = 3;
    r.track = track;
    r.items = "0012,0042";
    r.winner = "PLAYER";
    r.player.reaction = 0.22;
    r.player.et = {1.9, 5.1, 8.0, 10.4, et};
    r.player.eighthKmh = 150.25;
    r.player.trapKmh = 190.5;
    r.oponent.reaction = 0.26;
    r.oponent.et = {2.0, 5.3, 8.4, NAN, NAN};  // never got past the 1/8 mile
    r.oponent.eighthKmh = 140.0;
    r.shifts = {{0, 1, 8400.0f, 1}, {1, 2, 7950.5f, 3}};
    return r;
}

// Each test works on a store file in a temporary directory of its own. SetUp() leaves the store
// closed, so a test can first write the file through sql() and then call open().
class RunStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::setEcho(false);
        engine::Log::clearCaptured();
        // mkdtemp() writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/dragrace-runs-XXXXXX";
        dir_ = mkdtemp(tmpl);
        path_ = dir_ + "/store.db";
    }
    void TearDown() override {
        engine::Prefs::close();
        std::filesystem::remove_all(dir_);
        engine::Log::setEcho(true);
    }
    void open() { engine::Prefs::open(path_); }
    void reopen() {
        engine::Prefs::close();
        open();
    }
    // SQL on the file with a connection of its own, the store closed.
    void sql(const std::string& text) {
        // The store stays closed afterwards: call open() before using it again. Closing it first
        // also keeps its connection from competing for the file, and makes the next open() meet
        // the changed tables afresh.
        engine::Prefs::close();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
        char* err = nullptr;
        EXPECT_EQ(sqlite3_exec(db, text.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
        sqlite3_free(err);
        sqlite3_close(db);
    }
    // Gives -1 when the table can't be read, which tells a missing table from an empty one. The
    // name is joined into the SQL because SQLite binds values, not table names.
    static int tableRows(const std::string& table) {
        int n = -1;
        engine::Prefs::withDatabase([&](sqlite3* db) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, ("SELECT COUNT(*) FROM " + table).c_str(), -1, &st, nullptr) == SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW)
                n = sqlite3_column_int(st, 0);
            sqlite3_finalize(st);
            return true;
        });
        return n;
    }
    std::string dir_, path_;
};

// NaN is unequal even to itself, so two missing figures need their own test to count as the same.
// Other figures must match exactly: storing may not round them.
void expectSameFigures(const CarFigures& a, const CarFigures& b) {
    auto same = [](double x, double y) { return (std::isnan(x) && std::isnan(y)) || x == y; };
    EXPECT_TRUE(same(a.reaction, b.reaction));
    for (int m = 0; m < CarFigures::kMarks; ++m) EXPECT_TRUE(same(a.et[m], b.et[m])) << m;
    EXPECT_TRUE(same(a.eighthKmh, b.eighthKmh));
    EXPECT_TRUE(same(a.trapKmh, b.trapKmh));
}

TEST_F(RunStoreTest, StoredRunReadsBackWholeAndSurvivesARestart) {
    open();
    EXPECT_FALSE(RunStore::lastRun()) << "a new store has no race just finished";
    const RunRecord run = sampleRun();
    const std::int64_t id = RunStore::store(run);
    ASSERT_GT(id, 0);
    // Closing and opening again makes the read below come from the file, not from anything held in
    // memory.
    reopen();
    const auto back = RunStore::lastRun();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->id, id);
    EXPECT_EQ(back->when, run.when);
    EXPECT_EQ(back->car, 2);
    EXPECT_EQ(back->oponentCar, 3);
    EXPECT_EQ(back->track, "CITY");
    EXPECT_EQ(back->items, run.items);
    EXPECT_EQ(back->winner, "PLAYER");
    expectSameFigures(back->player, run.player);
    expectSameFigures(back->oponent, run.oponent);
    ASSERT_EQ(back->shifts.size(), 2u);
    EXPECT_EQ(back->shifts[1].from, 1);
    EXPECT_EQ(back->shifts[1].to, 2);
    EXPECT_FLOAT_EQ(back->shifts[1].rpm, 7950.5f);
    EXPECT_EQ(back->shifts[1].rating, 3);
    EXPECT_TRUE(std::isnan(back->margin())) << "the rival never finished";

    // The next race starts: no slip for it until it is stored.
    RunStore::clearLastRun();
    EXPECT_FALSE(RunStore::lastRun());
    EXPECT_TRUE(RunStore::run(id)) << "the run itself stays in the records";
}

TEST_F(RunStoreTest, BestsPerCarAndTrackIgnoringTheRunAsked) {
    open();
    RunRecord slow = sampleRun(13.0);
    slow.player.reaction = 0.10;  // best R/T + ET comes from another run than the best ET
    slow.player.et[0] = 1.7;
    slow.player.trapKmh = 200.0;
    slow.winner = "OPONENT";
    RunStore::store(slow);
    const std::int64_t fast = RunStore::store(sampleRun(12.0));
    RunStore::store(sampleRun(11.0, "CANAL"));  // another track
    RunStore::store(sampleRun(10.0, "CITY", 5));  // another car

    const RunBests b = RunStore::bests(2, "CITY");
    EXPECT_DOUBLE_EQ(b.et, 12.0);
    // The total is the smallest sum within one run: 0.10 + 13.0 = 13.10 against 0.22 + 12.0 =
    // 12.22. Joining the best reaction to the best ET would give 12.10, which nobody drove.
    EXPECT_DOUBLE_EQ(b.total, 12.22);
    EXPECT_DOUBLE_EQ(b.total, std::min(0.10 + 13.0, 0.22 + 12.0));
    // These two come from the slower, lost run: each column's best is found on its own.
    EXPECT_DOUBLE_EQ(b.et60, 1.7);
    EXPECT_DOUBLE_EQ(b.trapKmh, 200.0);
    EXPECT_EQ(b.races, 2);
    EXPECT_EQ(b.wins, 1);

    // With the fast run's id left out, the slow run's 13.0 is the best again. This lets a run be
    // compared with the others rather than with itself.
    const RunBests without = RunStore::bests(2, "CITY", fast);
    EXPECT_DOUBLE_EQ(without.et, 13.0) << "the run asked about does not count";

    ASSERT_TRUE(RunStore::bestRun(2, "CITY"));
    EXPECT_EQ(RunStore::bestRun(2, "CITY")->id, fast);
    EXPECT_FALSE(RunStore::bestRun(7, "CITY"));
    // One entry per pair of car and track: car 2 on CITY, car 2 on CANAL, car 5 on CITY.
    EXPECT_EQ(RunStore::allBests().size(), 3u);
    const RunBests none = RunStore::bests(9, "TUNEL");
    EXPECT_EQ(none.races, 0);
    EXPECT_TRUE(std::isnan(none.et));
}

TEST_F(RunStoreTest, KeepsTheLatestRunsAndEveryRunHoldingABest) {
    // Runs older than the bound that hold a best, then more runs than the bound, all slower
    // in every column: the holders stay, whether one run holds every best or each column's
    // best is another run's, and the counts go on over the pruned rows.
    auto slowIn = [](RunRecord r) {  // slower than the filler in every column
        // The filler below has ET 14.0, R/T + ET 14.22, 60 ft 1.9 and trap speed 190.5. These
        // values lose to it in each column (14.5, 15.4, 2.5, 150), so a holder can be kept only
        // for what its `best` function improves.
        r.winner = "OPONENT";
        r.player.reaction = 0.9;
        r.player.et = {2.5, 6.0, 9.0, 12.0, 14.5};
        r.player.trapKmh = 150.0;
        return r;
    };
    struct Holder {
        const char* column;
        std::function<void(RunRecord&)> best;
    };
    const Holder one[] = {{"every column", [](RunRecord& r) {
                               r.player.reaction = 0.1;
                               r.player.et = {1.0, 4.0, 7.0, 9.0, 9.0};
                               r.player.trapKmh = 250.0;
                           }}};
    // The ET holder sums to 0.9 + 9.0 = 9.9, and the next one to 0.0 + 9.5 = 9.5 with a slower ET.
    // Neither run holds both bests, so pruning that looked at ET alone would lose the second.
    const Holder each[] = {
        {"ET", [](RunRecord& r) { r.player.et[4] = 9.0; }},  // its R/T + ET 9.9 is not the best
        {"R/T + ET", [](RunRecord& r) { r.player.reaction = 0.0, r.player.et[4] = 9.5; }},
        {"60 ft", [](RunRecord& r) { r.player.et[0] = 1.0; }},
        {"trap speed", [](RunRecord& r) { r.player.trapKmh = 250.0; }},
    };
    const struct {
        const char* what;
        std::span<const Holder> holders;
    } cases[] = {{"one run holds every best", one}, {"each best held by another run", each}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture is renewed by hand so that each case starts with an empty store; otherwise
        // the first case's bests and counts would carry over.
        TearDown();
        SetUp();
        open();
        std::vector<std::int64_t> holders;
        for (const Holder& h : c.holders) {
            RunRecord r = slowIn(sampleRun());
            h.best(r);
            holders.push_back(RunStore::store(r));
        }
        // The best of another car on another track, as old.
        RunRecord other = slowIn(sampleRun(11.0, "CANAL", 5));
        // slowIn() marked the run as lost, and the check at the end expects one win. As the only
        // run of its car and track it holds the bests there, however slow it is.
        other.winner = "PLAYER";
        const std::int64_t otherId = RunStore::store(other);
        int wins = 0;
        {
            engine::PrefTransaction batch;  // one commit for the filler, or the test waits on fsync
            // Four more than the bound, so pruning has to remove filler while the holders, stored
            // earlier, are older still.
            for (int i = 0; i < RunStore::kMaxRuns + 4; ++i) {
                RunRecord r = sampleRun(14.0);
                r.winner = i % 3 == 0 ? "PLAYER" : "OPONENT";
                wins += i % 3 == 0;
                RunStore::store(r);
            }
        }
        const int kept = static_cast<int>(holders.size()) + 1;
        // Kept holders come on top of the bound. The first case ends with kMaxRuns + 2 rows and
        // the second with kMaxRuns + 5; in both, four filler runs are gone.
        EXPECT_EQ(RunStore::runCount(), RunStore::kMaxRuns + kept);
        for (std::size_t k = 0; k < holders.size(); ++k)
            EXPECT_TRUE(RunStore::run(holders[k])) << "the run holding the best " << c.holders[k].column << " is kept";
        EXPECT_TRUE(RunStore::run(otherId)) << "the best of another car and track is kept";
        const RunBests b = RunStore::bests(2, "CITY");
        EXPECT_DOUBLE_EQ(b.et, 9.0);
        EXPECT_DOUBLE_EQ(b.total, c.holders.size() == 1 ? 9.1 : 9.5);
        EXPECT_DOUBLE_EQ(b.et60, 1.0);
        EXPECT_DOUBLE_EQ(b.trapKmh, 250.0);
        // The four pruned runs still count here, so races and wins can't be recounted from the
        // remaining rows. The CANAL run belongs to another pair and is left out.
        EXPECT_EQ(b.races, static_cast<int>(holders.size()) + RunStore::kMaxRuns + 4) << "counts outlive pruned rows";
        EXPECT_EQ(b.wins, wins);
        const RunBests o = RunStore::bests(5, "CANAL");
        EXPECT_EQ(o.races, 1);
        EXPECT_EQ(o.wins, 1);
    }
}

TEST_F(RunStoreTest, StoreWithoutTheTablesGetsThemAndKeepsEveryPreference) {
    // A store as the game wrote it before there were runs.
    sql("CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);"
        "INSERT INTO prefs VALUES ('RACES_WON', 0, 7), ('PLAYER_CAR', 0, 4), ('WINNER', 1, 'PLAYER');"
        "PRAGMA user_version = 1;");
    open();
    EXPECT_GT(RunStore::store(sampleRun()), 0);
    reopen();
    EXPECT_EQ(engine::Prefs::getInt("RACES_WON"), 7);
    EXPECT_EQ(engine::Prefs::getInt("PLAYER_CAR"), 4);
    EXPECT_EQ(engine::Prefs::getString("WINNER"), "PLAYER");
    EXPECT_TRUE(RunStore::lastRun());
    // The captured log was cleared in SetUp(), so this covers the whole test: adding the tables to
    // an older store is no cause for a warning.
    EXPECT_EQ(engine::Log::count(engine::LogLevel::Warning), 0);
}

TEST_F(RunStoreTest, ForeignTablesAreSetAsideWithoutCostingAPreference) {
    struct Case {
        const char* what;
        const char* table;
        const char* damage;
    } cases[] = {
        {"runs of another shape", "runs", "DROP TABLE runs; CREATE TABLE runs (lap INTEGER, note TEXT);"
                                          "INSERT INTO runs VALUES (1, 'mine'), (2, 'also mine');"},
        {"totals of another shape", "run_totals", "DROP TABLE run_totals; CREATE TABLE run_totals (x);"
                                                  "INSERT INTO run_totals VALUES (1);"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        open();
        engine::Prefs::setInt("RACES_WON", 12);
        engine::Prefs::setString("INSTALLED_PARTS", "<list/>");
        // Storing a run first makes sure the tables exist; the damage begins with DROP TABLE,
        // which fails on a missing one.
        RunStore::store(sampleRun());
        sql(c.damage);
        open();
        // Cleared after open() and before store(), so the one message counted below must come from
        // the first use of the tables, not from opening the file.
        engine::Log::clearCaptured();
        EXPECT_GT(RunStore::store(sampleRun()), 0) << "a fresh table takes the new run";
        EXPECT_EQ(engine::Log::countContaining("set aside"), 1);
        EXPECT_GE(tableRows(std::string(c.table) + "_set_aside"), 1) << "the old rows are kept aside";
        reopen();
        EXPECT_EQ(engine::Prefs::getInt("RACES_WON"), 12);
        EXPECT_EQ(engine::Prefs::getString("INSTALLED_PARTS"), "<list/>");
        EXPECT_TRUE(RunStore::lastRun());
        // The log was not cleared again, so the count would be 2 if the reopened store had set the
        // replacement table aside too.
        EXPECT_EQ(engine::Log::countContaining("set aside"), 1) << "once, not on every open";
    }
}

TEST_F(RunStoreTest, NewerTablesAreLeftAsTheyAre) {
    open();
    RunStore::store(sampleRun());
    // Only the recorded version changes and the table keeps its shape, so the refusal below rests
    // on the number alone.
    sql("UPDATE table_versions SET version = 2 WHERE name = 'runs';");
    open();
    engine::Log::clearCaptured();
    // An id of 0 means the run was not stored. The second call checks that a repeated refusal does
    // not log again.
    EXPECT_EQ(RunStore::store(sampleRun()), 0);
    EXPECT_EQ(RunStore::store(sampleRun()), 0);
    EXPECT_EQ(engine::Log::countContaining("newer version"), 1);
    // With the old version number back the table can be read again, and it holds just the run
    // stored at the start: both refused calls left it alone.
    sql("UPDATE table_versions SET version = 1 WHERE name = 'runs';");
    open();
    EXPECT_EQ(RunStore::runCount(), 1) << "nothing was written into the newer tables";
}

}  // namespace
