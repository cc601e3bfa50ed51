// The kept shift costs: a run's figures read back exactly (none and no costs at all too),
// after a restart; keyed by the run; rows that do not fit their run passed over with one
// line; held under another program's lock; the newest rows kept; a newer game's table never
// written.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <string>

#include "engine/prefs/prefs.h"
#include "progress/shift_cost_store.h"
#include "store_fixture.h"

namespace {

class ShiftCostStoreTest : public FreshStore {
protected:
    static RunRecord run(std::int64_t when = 1766570000, int car = 2, const char* track = "CITY", int shifts = 4) {
        RunRecord r;
        r.when = when;
        r.car = car;
        r.track = track;
        for (int k = 0; k < shifts; ++k) r.shifts.push_back({k, k + 1, 8000.0f, 3});
        return r;
    }
    static bool exec(const std::string& text) {
        return engine::Prefs::withDatabase(
            [&](sqlite3* db) { return sqlite3_exec(db, text.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK; });
    }
    static void reopen() {
        const std::string path = engine::Prefs::store()->path();
        engine::Prefs::close();
        engine::Prefs::open(path);
    }
};

bool same(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i])))) return false;
    return true;
}

TEST_F(ShiftCostStoreTest, ARunsCostsReadBackExactlyAfterARestart) {
    // Both ends of what a race gives: a tiny gain, the largest plausible loss, none, a long race.
    const std::vector<double> costs{0.41100000000000003, -0.0040000000000000036, NAN, 9.999, -599.98};
    const RunRecord a = run(1766570000, 2, "CITY", 5);
    EXPECT_FALSE(ShiftCostStore::get(a)) << "nothing kept yet";
    ASSERT_TRUE(ShiftCostStore::put(a, costs));
    const RunRecord noCosts = run(1766570100, 2, "CITY", 3);
    ASSERT_TRUE(ShiftCostStore::put(noCosts, {}));  // a run with a shift down has none
    reopen();
    const auto back = ShiftCostStore::get(a);
    ASSERT_TRUE(back);
    EXPECT_TRUE(same(*back, costs));
    const auto none = ShiftCostStore::get(noCosts);
    ASSERT_TRUE(none) << "kept as having no costs, not as missing";
    EXPECT_TRUE(none->empty());
    // Keyed by the run: another time, car or track has nothing.
    EXPECT_FALSE(ShiftCostStore::get(run(1766570001, 2, "CITY", 5)));
    EXPECT_FALSE(ShiftCostStore::get(run(1766570000, 3, "CITY", 5)));
    EXPECT_FALSE(ShiftCostStore::get(run(1766570000, 2, "TUNEL", 5)));
    // Put again: replaced, not doubled.
    ASSERT_TRUE(ShiftCostStore::put(a, {1.0, 2.0, 3.0, 4.0, 5.0}));
    EXPECT_TRUE(same(*ShiftCostStore::get(a), {1.0, 2.0, 3.0, 4.0, 5.0}));
    EXPECT_EQ(errors() + warnings(), 0);
}

TEST_F(ShiftCostStoreTest, ARowThatDoesNotFitItsRunIsPassedOverWithOneLine) {
    const RunRecord r = run(1766570000, 2, "CITY", 3);
    struct Case {
        const char* text;
        bool fits;
    };
    const Case cases[] = {
        {"0.1;-;0.3", true},
        {"-600;600;0", true},            // the ends of a race
        {"0.1;0.2", false},              // too few
        {"0.1;0.2;0.3;0.4", false},      // too many
        {"0.1;0.2;", false},             // an empty figure
        {"0.1;x;0.3", false},            // junk
        {"0.1;0.2e;0.3", false},         // a number cut short
        {"0.1;600.5;0.3", false},        // longer than a race
        {"0.1;inf;0.3", false},
        {"0.1;nan;0.3", false},
        {" 0.1;0.2;0.3", false},
    };
    ASSERT_TRUE(ShiftCostStore::put(r, {0.0, 0.0, 0.0}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(exec(std::string("UPDATE shift_costs SET costs = '") + c.text + "'"));
        engine::Log::clearCaptured();
        EXPECT_EQ(ShiftCostStore::get(r).has_value(), c.fits);
        EXPECT_EQ(warnings(), c.fits ? 0 : 1);
    }
    // A planted text of millions is not read at all.
    ASSERT_TRUE(exec("UPDATE shift_costs SET costs = '0.1;0.2;0.3' || hex(zeroblob(2000000))"));
    engine::Log::clearCaptured();
    EXPECT_FALSE(ShiftCostStore::get(r));
    EXPECT_EQ(warnings(), 1);
    // A number where the text goes: read as text, passed over.
    ASSERT_TRUE(exec("UPDATE shift_costs SET costs = 12"));
    EXPECT_FALSE(ShiftCostStore::get(r));
}

TEST_F(ShiftCostStoreTest, TheNewestRowsStay) {
    {
        engine::PrefTransaction all;  // one commit for the lot
        for (int k = 0; k < ShiftCostStore::kKeep + 5; ++k)
            ASSERT_TRUE(ShiftCostStore::put(run(1000 + k), {0.001 * k, 0, 0, 0}));
    }
    int rows = -1;
    engine::Prefs::withDatabase([&](sqlite3* db) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM shift_costs", -1, &st, nullptr);
        if (sqlite3_step(st) == SQLITE_ROW) rows = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        return true;
    });
    EXPECT_EQ(rows, ShiftCostStore::kKeep);
    for (int k : {0, 4}) EXPECT_FALSE(ShiftCostStore::get(run(1000 + k))) << k;
    for (int k : {5, ShiftCostStore::kKeep + 4}) EXPECT_TRUE(ShiftCostStore::get(run(1000 + k))) << k;
}

// Another program holds the lock when the figures come in: they wait in memory with the
// store's other writes and are in the file once the lock is gone.
TEST_F(ShiftCostStoreTest, ALockHoldsTheCostsUntilItIsGone) {
    const RunRecord r = run(1766570000, 2, "CITY", 2);
    const std::string path = engine::Prefs::store()->path();
    sqlite3* lock = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &lock), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(lock, "BEGIN IMMEDIATE; CREATE TABLE IF NOT EXISTS other (x);", nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_TRUE(ShiftCostStore::put(r, {0.25, NAN})) << "held, not refused";
    EXPECT_FALSE(ShiftCostStore::get(r)) << "not in the file yet";
    ASSERT_EQ(sqlite3_exec(lock, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(lock);
    engine::Prefs::flushHeld();
    reopen();
    const auto back = ShiftCostStore::get(r);
    ASSERT_TRUE(back);
    EXPECT_TRUE(same(*back, {0.25, NAN}));
}

TEST_F(ShiftCostStoreTest, ANewerGamesTableIsReadButNeverWritten) {
    const RunRecord r = run(1766570000, 2, "CITY", 1);
    ASSERT_TRUE(ShiftCostStore::put(r, {0.5}));
    ASSERT_TRUE(exec("UPDATE table_versions SET version = 2 WHERE name = 'shift_costs'"));
    reopen();
    engine::Log::clearCaptured();
    EXPECT_FALSE(ShiftCostStore::put(r, {0.7}));
    const auto back = ShiftCostStore::get(r);
    ASSERT_TRUE(back);
    EXPECT_TRUE(same(*back, {0.5}));
}

}  // namespace
