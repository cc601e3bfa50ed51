/*
 * Queues finished races for sending and stores the service's accounts, answers and world bests as
 * SQLite rows. Reads and writes pass through one table set, kOnline, as a lambda that runs SQL on
 * the connection it is handed and returns whether that worked. Write lambdas capture by value
 * because a held-back write can run after its caller has returned; read lambdas fill the caller's
 * locals by reference. An outbox id links a queued race to its answer, and removing the race
 * leaves the answer in place.
 */
#include "online/online_tables.h"

#include <sqlite3.h>

#include <memory>

#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"
#include "progress/sql_table.h"

namespace online {

namespace {

// AUTOINCREMENT keeps SQLite from reusing the id of a deleted race, so an answer stored under an
// old outbox_id cannot be taken for that of a newer race. The statements below bind and read by
// position, so a changed column list has to be matched there.
const TableSet kOnline{
    "online",
    Tables::kSchemaVersion,
    {{"online_outbox", "(id INTEGER PRIMARY KEY AUTOINCREMENT, car INTEGER NOT NULL, track TEXT NOT NULL, tape BLOB NOT NULL)"},
     {"online_account", "(server TEXT PRIMARY KEY, player_id INTEGER NOT NULL, name TEXT NOT NULL, token TEXT NOT NULL)"},
     {"online_answers",
      "(outbox_id INTEGER PRIMARY KEY, accepted INTEGER NOT NULL, rank INTEGER NOT NULL, et_ms INTEGER NOT NULL,"
      " rt_ms INTEGER NOT NULL, trap_kmh REAL NOT NULL, run_id INTEGER NOT NULL, refusal TEXT NOT NULL)"},
     {"online_bests",
      "(server TEXT NOT NULL, car INTEGER NOT NULL, track TEXT NOT NULL, world_et_ms INTEGER NOT NULL,"
      " world_player TEXT NOT NULL, my_rank INTEGER NOT NULL, my_et_ms INTEGER NOT NULL, PRIMARY KEY(server, car, track))"}},
    // An earlier build kept the version in a table of its own.
    "SELECT version FROM online_schema LIMIT 1"};

// Known to the store by name in every program that links this file; made by the first write.
const bool kDeclared = (Tables::declareTables(), true);

// A bool passed here, such as Answer::accepted, becomes 1 or 0.
std::int64_t i64(int v) { return static_cast<std::int64_t>(v); }

}  // namespace

// The initialiser of kDeclared calls this during static initialisation, so kOnline must stay
// defined above kDeclared: objects in one source file are initialised in order of definition.
void Tables::declareTables() {
    (void)kDeclared;
    kOnline.declare();
    engine::PrefStore::declareTable("online_schema", "SELECT 1");  // an earlier build's version record
}

std::int64_t Tables::queue(int car, const std::string& track, const std::vector<std::uint8_t>& tape) {
    // The id is known when the row is written now; a write held back (another program's
    // lock, a full disk) is made later and sent from the outbox then.
    auto id = std::make_shared<std::int64_t>(0);
    // The id is shared rather than a captured local, so a late run still has a valid place to
    // write it.
    kOnline.write([=](sqlite3* db) {
        sql::Statement ins(db, "INSERT INTO online_outbox(car, track, tape) VALUES(?1, ?2, ?3)");
        ins.bind(1, i64(car));
        ins.bind(2, track);
        ins.bindBlob(3, tape);
        if (!ins.done()) return false;
        *id = sqlite3_last_insert_rowid(db);
        // Trims the outbox in the same write as the insert. With kOutboxKeep at 200 and ids 1 to
        // 200 stored, adding 201 deletes 1.
        sql::Statement prune(db, "DELETE FROM online_outbox WHERE id NOT IN (SELECT id FROM online_outbox ORDER BY id DESC LIMIT ?1)");
        prune.bind(1, i64(kOutboxKeep));
        return prune.done();
    });
    return *id;
}

// Lowest id first, so the oldest races come first. A limit of 0 gives no rows, and SQLite takes a
// negative one as no limit. Rows read before a failure are still returned.
std::vector<OutboxRow> Tables::queued(int limit) {
    std::vector<OutboxRow> out;
    kOnline.read([&](sqlite3* db) {
        sql::Statement st(db, "SELECT id, car, track, tape FROM online_outbox ORDER BY id LIMIT ?1");
        st.bind(1, i64(limit));
        while (st.row()) out.push_back({st.integer(0), static_cast<int>(st.integer(1)), st.text(2), st.blob(3)});
        return st.ok();
    });
    return out;
}

void Tables::remove(std::int64_t outboxId) {
    kOnline.write([=](sqlite3* db) {
        sql::Statement st(db, "DELETE FROM online_outbox WHERE id = ?1");
        st.bind(1, outboxId);
        return st.done();
    });
}

// A failed read also gives 0, so 0 does not prove that the outbox is empty.
int Tables::queuedCount() {
    int n = 0;
    kOnline.read([&](sqlite3* db) {
        sql::Statement st(db, "SELECT count(*) FROM online_outbox");
        if (st.row()) n = static_cast<int>(st.integer(0));
        return st.ok();
    });
    return n;
}

// The server is the primary key, so there is at most one row to fetch. No row leaves the result
// empty.
std::optional<Account> Tables::account(const std::string& server) {
    std::optional<Account> a;
    kOnline.read([&](sqlite3* db) {
        sql::Statement st(db, "SELECT player_id, name, token FROM online_account WHERE server = ?1");
        st.bind(1, server);
        if (st.row()) a = Account{st.integer(0), st.text(1), st.text(2)};
        return st.ok();
    });
    return a;
}

// Replaces the whole row for this server, so the caller must supply name and token even when only
// one of them changed.
void Tables::setAccount(const std::string& server, const Account& a) {
    kOnline.write([=](sqlite3* db) {
        sql::Statement st(db, "INSERT OR REPLACE INTO online_account(server, player_id, name, token) VALUES(?1, ?2, ?3, ?4)");
        st.bind(1, server);
        st.bind(2, a.playerId);
        st.bind(3, a.name);
        st.bind(4, a.token);
        return st.done();
    });
}

void Tables::forgetAccount(const std::string& server) {
    kOnline.write([=](sqlite3* db) {
        sql::Statement st(db, "DELETE FROM online_account WHERE server = ?1");
        st.bind(1, server);
        return st.done();
    });
}

// A second answer for the same outbox id replaces the first. The prune ranks by outbox id, not by
// arrival: with answers 11 to 60 stored, one for race 5 is inserted and deleted again in the same
// write.
void Tables::keepAnswer(const Answer& a) {
    kOnline.write([=](sqlite3* db) {
        sql::Statement st(db, "INSERT OR REPLACE INTO online_answers(outbox_id, accepted, rank, et_ms, rt_ms, trap_kmh,"
                              " run_id, refusal) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
        st.bind(1, a.outboxId);
        st.bind(2, i64(a.accepted));
        st.bind(3, i64(a.rank));
        st.bind(4, i64(a.etMs));
        st.bind(5, i64(a.rtMs));
        st.bindFigure(6, a.trapKmh);
        st.bind(7, a.runId);
        st.bind(8, a.refusal);
        // Only the latest answers are shown; older ones go.
        sql::Statement prune(db, "DELETE FROM online_answers WHERE outbox_id NOT IN"
                                 " (SELECT outbox_id FROM online_answers ORDER BY outbox_id DESC LIMIT 50)");
        // The insert has to run before the prune so that the new row is counted among the 50; if
        // it fails, && skips the prune.
        return st.done() && prune.done();
    });
}

std::optional<Answer> Tables::answer(std::int64_t outboxId) {
    std::optional<Answer> a;
    kOnline.read([&](sqlite3* db) {
        sql::Statement st(db, "SELECT accepted, rank, et_ms, rt_ms, trap_kmh, run_id, refusal FROM online_answers WHERE outbox_id = ?1");
        st.bind(1, outboxId);
        // Result columns count from 0 while bound parameters count from 1. The id is not selected,
        // as the caller already has it.
        if (st.row())
            a = Answer{outboxId, st.integer(0) != 0, static_cast<int>(st.integer(1)), static_cast<int>(st.integer(2)),
                       static_cast<int>(st.integer(3)), st.figure(4), st.integer(5), st.text(6)};
        return st.ok();
    });
    return a;
}

// Server, car and track together form the key, so a newer result overwrites the old one even when
// its time is slower.
void Tables::keepBest(const std::string& server, const WorldBest& b) {
    kOnline.write([=](sqlite3* db) {
        sql::Statement st(db, "INSERT OR REPLACE INTO online_bests(server, car, track, world_et_ms, world_player, my_rank,"
                              " my_et_ms) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
        st.bind(1, server);
        st.bind(2, i64(b.car));
        st.bind(3, b.track);
        st.bind(4, i64(b.worldEtMs));
        st.bind(5, b.worldPlayer);
        st.bind(6, i64(b.myRank));
        st.bind(7, i64(b.myEtMs));
        return st.done();
    });
}

std::vector<WorldBest> Tables::bests(const std::string& server) {
    std::vector<WorldBest> out;
    kOnline.read([&](sqlite3* db) {
        // The primary key runs server, car, track, so its index serves both the filter and the
        // order.
        sql::Statement st(db, "SELECT car, track, world_et_ms, world_player, my_rank, my_et_ms FROM online_bests"
                              " WHERE server = ?1 ORDER BY car, track");
        st.bind(1, server);
        while (st.row())
            out.push_back({static_cast<int>(st.integer(0)), st.text(1), static_cast<int>(st.integer(2)), st.text(3),
                           static_cast<int>(st.integer(4)), static_cast<int>(st.integer(5))});
        return st.ok();
    });
    return out;
}

}  // namespace online
