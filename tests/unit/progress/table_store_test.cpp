// The game's own tables when the file lets them down: views and indexes under their names,
// a second set-aside, reads bounded against planted rows, read-only and newer stores, a lock
// and a full disk at a race's end, the prefs table dropped while the game runs, and reads
// that must commit nothing.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"
#include "progress/replay_store.h"
#include "progress/run_store.h"
#include "support/child_report.h"

namespace {

namespace fs = std::filesystem;
using Saving = engine::PrefStore::Saving;

RunRecord aRun(const char* track = "CITY", int car = 2, double et = 12.5) {
    RunRecord r;
    r.when = 1766570000;
    r.car = car;
    r.oponentCar = 3;
    r.track = track;
    r.items = "0012";
    r.winner = "PLAYER";
    r.player.reaction = 0.2;
    r.player.et = {1.9, 5.1, 8.0, 10.4, et};
    r.player.trapKmh = 190.0;
    r.shifts = {{1, 2, 8000.0f, 3}};
    return r;
}

const std::vector<std::uint8_t> kTape(200, 7);

class TableStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::setEcho(false);
        engine::Log::clearCaptured();
        char tmpl[] = "/tmp/dragrace-tables-XXXXXX";
        dir_ = mkdtemp(tmpl);
        chmod(dir_.c_str(), 0755);  // the read-only child passes through it
        path_ = dir_ + "/store.db";
    }
    void TearDown() override {
        engine::Prefs::close();
        std::error_code ec;
        chmod(dir_.c_str(), 0700);
        fs::remove_all(dir_, ec);
        engine::Log::setEcho(true);
    }
    void open() { engine::Prefs::open(path_); }
    // SQL on the file through a connection of its own, as another program; the store stays
    // as it is unless `closeFirst`.
    void other(const std::string& text, bool closeFirst = true) {
        if (closeFirst) engine::Prefs::close();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
        char* err = nullptr;
        EXPECT_EQ(sqlite3_exec(db, text.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "") << text;
        sqlite3_free(err);
        sqlite3_close(db);
    }
    long scalar(const std::string& query) {
        engine::Prefs::close();
        sqlite3* db = nullptr;
        long v = -1;
        sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, query.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            v = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        sqlite3_close(db);
        return v;
    }
    std::string dir_, path_;
};

// A view (or an index) named like one of the game's tables: set aside by the next write, which
// then stores its race; RECORDS shows it.
TEST_F(TableStoreTest, AnythingButATableUnderTheGamesNamesIsSetAside) {
    struct Case {
        const char* what;
        const char* name;
        const char* plant;
    } cases[] = {
        {"a view named runs", "runs", "DROP TABLE runs; CREATE VIEW runs AS SELECT 1 AS id, 'CITY' AS track;"},
        {"a view named runs_meta", "runs_meta", "DROP TABLE runs_meta; CREATE VIEW runs_meta AS SELECT 'last_run' AS key;"},
        {"a view named replays", "replays", "DROP TABLE replays; CREATE VIEW \"replays\" (a) AS SELECT 1;"},
        {"an index named run_totals", "run_totals",
         "DROP TABLE run_totals; CREATE INDEX run_totals ON prefs (type);"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        open();
        engine::Prefs::setInt("RACES_WON", 3);
        ASSERT_GT(RunStore::store(aRun()), 0);
        ASSERT_TRUE(ReplayStore::add(1, 2, "CITY", 11000, kTape));
        other(c.plant);
        open();
        engine::Log::clearCaptured();
        EXPECT_GT(RunStore::store(aRun("CANAL")), 0) << "no run stored past the planted " << c.name;
        EXPECT_TRUE(ReplayStore::add(2, 2, "CANAL", 12000, kTape));
        EXPECT_EQ(engine::Log::countContaining("set aside as " + std::string(c.name) + "_set_aside"), 1);
        EXPECT_GE(RunStore::allBests().size(), 1u) << "RECORDS shows the new race";
        EXPECT_EQ(ReplayStore::best(2, "CANAL").size(), 1u);
        EXPECT_EQ(engine::Prefs::getInt("RACES_WON"), 3);
        EXPECT_EQ(scalar("SELECT count(*) FROM sqlite_master WHERE name = '" + std::string(c.name) +
                         "_set_aside' AND type <> 'table'"),
                  1)
            << "what was there is kept under the new name";
        EXPECT_EQ(scalar("SELECT count(*) FROM sqlite_master WHERE name = '" + std::string(c.name) + "' AND type = 'table'"),
                  1);
    }
}

// A second table of another shape is set aside beside the first, which stays.
TEST_F(TableStoreTest, AnOlderSetAsideCopyIsKept) {
    open();
    ASSERT_GT(RunStore::store(aRun()), 0);
    for (int lap : {1, 2}) {
        other("DROP TABLE runs; CREATE TABLE runs (lap INTEGER); INSERT INTO runs VALUES (" + std::to_string(lap) + ");");
        open();
        ASSERT_GT(RunStore::store(aRun()), 0);
    }
    EXPECT_EQ(scalar("SELECT lap FROM runs_set_aside"), 1);
    EXPECT_EQ(scalar("SELECT lap FROM runs_set_aside_2"), 2);
    open();
    EXPECT_EQ(RunStore::runCount(), 1);
    EXPECT_EQ(engine::Prefs::store()->saving(), Saving::Yes) << "the set-aside copies are the game's own tables";
}

int commits = 0;
int countCommit(void*) {
    ++commits;
    return 0;
}

// RECORDS, the result screen and the ghost read without a transaction of their own.
TEST_F(TableStoreTest, ReadingTheRecordsCommitsNothing) {
    open();
    const std::int64_t id = RunStore::store(aRun());
    ASSERT_TRUE(ReplayStore::add(1, 2, "CITY", 11000, kTape));
    ASSERT_TRUE(engine::Prefs::withDatabase([](sqlite3* db) {
        sqlite3_commit_hook(db, countCommit, nullptr);
        return true;
    }));
    commits = 0;
    EXPECT_TRUE(RunStore::lastRun());
    EXPECT_EQ(RunStore::allBests().size(), 1u);
    EXPECT_EQ(RunStore::bests(2, "CITY", id).races, 1);
    EXPECT_TRUE(RunStore::bestRun(2, "CITY"));
    EXPECT_TRUE(RunStore::run(id));
    EXPECT_EQ(RunStore::runCount(), 1);
    EXPECT_EQ(ReplayStore::best(2, "CITY").size(), 1u);
    EXPECT_EQ(ReplayStore::count(), 1);
    EXPECT_EQ(commits, 0);
    RunStore::store(aRun());
    EXPECT_EQ(commits, 1) << "a stored race is one commit";
}

// Rows planted beyond anything a race makes: what is read stays within a race's bounds.
TEST_F(TableStoreTest, ReadsAreBoundedByWhatARaceCanMake) {
    open();
    ASSERT_GT(RunStore::store(aRun()), 0);
    ASSERT_TRUE(ReplayStore::add(1, 2, "CITY", 11000, kTape));
    // 2 M shifts; 100 000 totals of cars and tracks that do not exist; a tape past any race's.
    other("UPDATE runs SET shifts = replace(hex(zeroblob(2000000)), '00', '1>2@7000.0#3;');"
          "WITH RECURSIVE n(x) AS (SELECT 11 UNION ALL SELECT x + 1 FROM n WHERE x < 50010)"
          " INSERT INTO run_totals SELECT x, 'CITY', 1, 0 FROM n UNION ALL SELECT 1, 'TRACK' || x, 1, 0 FROM n;"
          "INSERT INTO replays (started, car, track, line_ms, tape) VALUES (2, 2, 'CITY', 9000, zeroblob(" +
          std::to_string(ReplayStore::kMaxTapeBytes + 1) + "));");
    open();
    const auto last = RunStore::lastRun();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->shifts.size(), static_cast<std::size_t>(RunStore::kMaxShifts));
    EXPECT_EQ(RunStore::allBests().size(), 1u) << "only real cars on real tracks";
    const auto best = ReplayStore::best(2, "CITY");
    ASSERT_EQ(best.size(), 1u) << "the oversized tape is not read";
    EXPECT_EQ(best[0].lineMs, 11000);
    EXPECT_EQ(engine::Log::countContaining("longer than any race's tape"), 1);
    ASSERT_GT(RunStore::store(aRun()), 0);
    EXPECT_LE(scalar("SELECT count(*) FROM run_totals"), RunStore::kMaxPairs) << "one row per car and track";
}

// A store from a newer game (its own tables newer too, or only the file) and a read-only one:
// RECORDS, the race just finished and the ghost come from what the file holds; nothing is written.
TEST_F(TableStoreTest, ReadOnlyAndNewerStoresShowWhatTheyHold) {
    const char* plants[] = {"PRAGMA user_version = 9;", "UPDATE table_versions SET version = 2;", ""};
    for (const char* plant : plants) {
        SCOPED_TRACE(*plant ? plant : "read-only");
        TearDown();
        SetUp();
        open();
        RunStore::store(aRun("CITY"));
        RunStore::store(aRun("CANAL"));
        ASSERT_TRUE(ReplayStore::add(1, 2, "CITY", 11000, kTape));
        if (*plant) other(plant);
        engine::Prefs::close();
        const auto reads = [] {
            std::string r;
            if (RunStore::allBests().size() != 2) r += "RECORDS shows " + std::to_string(RunStore::allBests().size()) + "; ";
            if (!RunStore::bestRun(2, "CITY")) r += "no best run; ";
            if (!RunStore::lastRun()) r += "no race just finished; ";
            if (ReplayStore::best(2, "CITY").size() != 1) r += "no ghost; ";
            RunStore::store(aRun("TUNEL"));
            ReplayStore::add(3, 2, "TUNEL", 10000, kTape);
            return r;
        };
        if (*plant) {
            open();
            EXPECT_EQ(reads(), "");
            EXPECT_EQ(RunStore::allBests().size(), 2u) << "nothing written";
        } else {
            chmod(path_.c_str(), 0444);
            chmod(dir_.c_str(), 0555);
            EXPECT_EQ(testsupport::reportFromChild(
                          [&] {
                              engine::Prefs::open(path_);
                              if (engine::Prefs::saving() != Saving::ReadOnly) return std::string("not read-only");
                              return reads();
                          },
                          true),
                      "");
        }
        EXPECT_EQ(scalar("SELECT count(*) FROM runs"), 2);
    }
}

// Another program holds the lock while a race ends: its run and replay wait in memory (the
// result screen still shows the run) and are written once the lock is gone.
TEST_F(TableStoreTest, ALockAtARacesEndHoldsItsRunAndReplay) {
    open();
    engine::Prefs::setInt("RACES_WON", 1);
    sqlite3* lock = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &lock), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(lock, "BEGIN IMMEDIATE; INSERT OR REPLACE INTO prefs VALUES ('OTHER', 0, 1);", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    for (int race = 0; race < 3; ++race) {
        engine::PrefTransaction raceEnd;
        RunStore::store(aRun("CITY", 2, 12.0 + race));
        EXPECT_TRUE(ReplayStore::add(race, 2, "CITY", 11000 + race, kTape));
        engine::Prefs::setInt("RACES_WON", 2 + race);
    }
    EXPECT_EQ(engine::Prefs::saving(), Saving::Held);
    ASSERT_TRUE(RunStore::lastRun());
    EXPECT_DOUBLE_EQ(RunStore::lastRun()->player.et[CarFigures::kFinish], 14.0) << "the slip of the last race";
    EXPECT_EQ(engine::Log::countContaining("not stored"), 0);
    EXPECT_EQ(engine::Log::countContaining("not kept"), 0);
    ASSERT_EQ(sqlite3_exec(lock, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(lock);
    engine::Prefs::flushHeld();
    EXPECT_EQ(engine::Prefs::saving(), Saving::Yes);
    engine::Prefs::close();
    open();
    EXPECT_EQ(RunStore::runCount(), 3);
    EXPECT_EQ(ReplayStore::count(), 3);
    EXPECT_EQ(engine::Prefs::getInt("RACES_WON"), 4);
    EXPECT_EQ(engine::Prefs::getInt("OTHER"), 1);
    ASSERT_TRUE(RunStore::lastRun());
    EXPECT_DOUBLE_EQ(RunStore::lastRun()->player.et[CarFigures::kFinish], 14.0);
}

// The disk fills up (SQLite told the file may not grow): values and races wait in memory, the
// store says why in SQLite's words, and all of it is written once there is room again.
TEST_F(TableStoreTest, AFullDiskHoldsProgressUntilThereIsRoom) {
    open();
    engine::Prefs::setInt("RACES_WON", 1);
    RunStore::store(aRun());
    sqlite3* connection = nullptr;
    long pages = 0;
    ASSERT_TRUE(engine::Prefs::withDatabase([&](sqlite3* db) {
        connection = db;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA page_count", -1, &st, nullptr);
        if (sqlite3_step(st) == SQLITE_ROW) pages = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        return true;
    }));
    auto maxPages = [&](long n) {
        sqlite3_exec(connection, ("PRAGMA max_page_count = " + std::to_string(n)).c_str(), nullptr, nullptr, nullptr);
    };
    maxPages(pages);
    engine::Log::clearCaptured();
    {
        engine::PrefTransaction raceEnd;
        RunStore::store(aRun("CANAL"));
        ReplayStore::add(1, 2, "CANAL", 11000, std::vector<std::uint8_t>(20000, 1));
        engine::Prefs::setString("BIG", std::string(30000, 'x'));
        engine::Prefs::setInt("RACES_WON", 2);
    }
    EXPECT_EQ(engine::Prefs::saving(), Saving::DiskFull);
    EXPECT_EQ(engine::Log::countContaining("database or disk is full"), 1) << "SQLite's own reason, once";
    engine::Prefs::setInt("RACES_WON", 3);
    engine::Prefs::flushHeld();
    EXPECT_EQ(engine::Prefs::saving(), Saving::DiskFull) << "still no room";
    maxPages(1000000);
    engine::Prefs::flushHeld();
    EXPECT_EQ(engine::Prefs::saving(), Saving::Yes);
    RunStore::store(aRun("TUNEL"));
    engine::Prefs::close();
    open();
    EXPECT_EQ(engine::Prefs::getInt("RACES_WON"), 3);
    EXPECT_EQ(engine::Prefs::getString("BIG").size(), 30000u);
    EXPECT_EQ(RunStore::runCount(), 3);
    EXPECT_EQ(ReplayStore::count(), 1);
}

// Another program drops the prefs table while the game runs: the next write makes it again
// with every value the game holds, and the next start finds them all.
TEST_F(TableStoreTest, ADroppedPrefsTableIsMadeAgainWithEveryValue) {
    open();
    engine::Prefs::setInt("RACES_WON", 5);
    engine::Prefs::setString("LIST", "<list/>");
    RunStore::store(aRun());
    for (bool inGroup : {false, true}) {
        SCOPED_TRACE(inGroup ? "inside a transaction" : "a single write");
        engine::Log::clearCaptured();
        other("DROP TABLE prefs;", false);
        if (inGroup) {
            engine::PrefTransaction group;
            engine::Prefs::setInt("PLAYER_CAR", 2);
            engine::Prefs::setInt("RACES_WON", 6);
        } else {
            engine::Prefs::setInt("PLAYER_CAR", 1);
        }
        EXPECT_EQ(engine::Prefs::saving(), Saving::Yes);
        EXPECT_EQ(engine::Log::countContaining("was dropped by another program"), 1);
    }
    engine::Prefs::close();
    open();
    EXPECT_EQ(engine::Prefs::getInt("RACES_WON"), 6);
    EXPECT_EQ(engine::Prefs::getString("LIST"), "<list/>");
    EXPECT_EQ(engine::Prefs::getInt("PLAYER_CAR"), 2);
    EXPECT_EQ(RunStore::runCount(), 1);
}

}  // namespace
