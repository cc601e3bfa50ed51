/*
 * Gives each won race its reward once. Claiming a win stores a mark with rewarded 0 and the
 * winning car; granting reads that mark, counts the race, draws the prize or ends the game, and
 * sets the mark to 1. The mark is cached in memory and shared by both steps, so every change to it
 * is also written to the table.
 */
#include "progress/race_reward.h"

#include <sqlite3.h>

#include <climits>
#include <cstdint>

#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"
#include "progress/database.h"
#include "progress/database_static.h"
#include "progress/prizes.h"
#include "progress/sql_table.h"

namespace {

const TableSet kReward{"race_reward", 1, {{"race_reward", "(key TEXT PRIMARY KEY, value INTEGER NOT NULL)", {}}}};
// Must stay below kReward: within a file, globals are initialised top to bottom, and this one uses
// it.
const bool kDeclared = (RaceReward::declareTables(), true);

constexpr int kLastCar = Database::kCarCount - 1;  // its first win finishes the game

// The mark as read from the store of `serial` and changed since: rewarded -1 when the store
// has none (nothing claimed since the mark came), else 0 or 1; the car of the claimed win.
struct Mark {
    std::uint64_t serial = 0;
    int rewarded = -1;
    int car = 0;
};
Mark& mark() {
    static Mark m;
    const std::uint64_t serial = engine::Prefs::store()->serial();
    // A changed serial means another store, so the cached mark is reset before reading; a store
    // without rows then keeps -1 and car 0.
    if (m.serial != serial) {
        m = {serial, -1, 0};
        kReward.read([&](sqlite3* db) {
            sql::Statement st(db, "SELECT key, value FROM race_reward WHERE key IN ('rewarded', 'car')");
            while (st.row()) (st.text(0) == "car" ? m.car : m.rewarded) = static_cast<int>(st.integer(1));
            return st.ok();
        });
    }
    return m;
}

void writeMark(const Mark& m) {
    // Copied to locals so that the callback holds no reference to the cached mark.
    const int rewarded = m.rewarded, car = m.car;
    kReward.write([rewarded, car](sqlite3* db) {
        sql::Statement st(db, "INSERT OR REPLACE INTO race_reward (key, value) VALUES ('rewarded', ?1), ('car', ?2)");
        st.bind(1, static_cast<std::int64_t>(rewarded));
        st.bind(2, static_cast<std::int64_t>(car));
        return st.done();
    });
}

std::function<void(bool)>& observer() {
    static std::function<void(bool)> o;
    return o;
}

}  // namespace

void RaceReward::declareTables() {
    (void)kDeclared;
    kReward.declare();
}

void RaceReward::setObserver(std::function<void(bool)> o) { observer() = std::move(o); }

void RaceReward::claimWin(int car, const std::function<void()>& claim) {
    if (observer()) observer()(false);
    {
        // Puts the caller's claim and the mark in one transaction, so a win isn't stored without
        // its reward falling due.
        engine::PrefTransaction win;
        claim();
        Mark& m = mark();
        m.rewarded = 0;
        m.car = car;
        writeMark(m);
        if (observer()) engine::Prefs::store()->whenCommitted([](bool) { observer()(true); });
    }
}

namespace {

// With rewarded at 1 this is false either way, so a second call grants nothing until claimWin sets
// 0 again.
bool wonAndDue(bool unmarkedToo) {
    const int rewarded = mark().rewarded;
    return Database().GetWinner() == Database::PLAYER && (rewarded == 0 || (unmarkedToo && rewarded == -1));
}

std::optional<RaceReward::Grant> grant() {
    // If car 3 won and the player then picks car 5, the mark (0, 3) still sends the prize to car
    // 3.
    Mark& m = mark();
    // A win without a mark goes to the car now chosen.
    const int car = m.rewarded == 0 ? m.car : Database().playerCar();
    RaceReward::Grant g;
    engine::PrefTransaction reward;  // the count, the prize (or the game's end) and the mark together
    const int won = DatabaseStatic::GetRacesWon();
    // Stops at INT_MAX, since adding one more would overflow.
    if (won < INT_MAX) DatabaseStatic::SetRacesWon(won + 1);
    Prizes prizes;
    if (car != kLastCar || prizes.bp.FinishedGame()) {
        prizes.rewardPlayer(car);
        g.prize = prizes.prizeString;
    } else {
        prizes.bp.FinishedGame(true);
        g.gameOver = true;
    }
    m.rewarded = 1;
    m.car = car;
    writeMark(m);
    return g;
}

}  // namespace

std::optional<RaceReward::Grant> RaceReward::grantDue() { return wonAndDue(true) ? grant() : std::nullopt; }

std::optional<RaceReward::Grant> RaceReward::grantLeftOver() {
    // An unmarked win is left alone here; only grantDue accepts it.
    if (!wonAndDue(false)) return std::nullopt;
    engine::Log::info("A won race's reward was still due (its result screen never came); given now");
    return grant();
}
