#include "progress/replay_store.h"

#include <sqlite3.h>

#include <functional>

#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"
#include "progress/sql_table.h"

namespace {

const TableSet kReplays{"replays",
                        ReplayStore::kSchemaVersion,
                        {{"replays",
                          "(id INTEGER PRIMARY KEY AUTOINCREMENT, started INTEGER NOT NULL, car INTEGER NOT NULL,"
                          " track TEXT NOT NULL, line_ms INTEGER NOT NULL, tape BLOB NOT NULL)",
                          {{"replays_best", "(car, track, line_ms)"}}}},
                        // Before the common record the version had a table of its own.
                        "SELECT version FROM replays_schema LIMIT 1"};

// Everything but the newest rows and each car and track's best goes.
constexpr const char* kPrune =
    "DELETE FROM replays WHERE id NOT IN (SELECT id FROM replays ORDER BY id DESC LIMIT ?1)"
    " AND id NOT IN (SELECT (SELECT id FROM replays b WHERE b.car = r.car AND b.track = r.track"
    "  ORDER BY line_ms, id LIMIT 1) FROM replays r GROUP BY car, track);";

// Known to the store by name in every program that links this file (the store refuses a
// file with tables it does not know); made by the first kept race.
const bool kDeclared = (ReplayStore::declareTables(), true);

}  // namespace

void ReplayStore::declareTables() {
    (void)kDeclared;
    kReplays.declare();
    engine::PrefStore::declareTable("replays_schema", "SELECT 1");  // an earlier build's version record
}

bool ReplayStore::add(std::int64_t when, int car, const std::string& track, int lineMs,
                      const std::vector<std::uint8_t>& tape) {
    const TableSet::Written w = kReplays.write([=](sqlite3* db) {
        sql::Statement ins(db, "INSERT INTO replays(started, car, track, line_ms, tape) VALUES(?1, ?2, ?3, ?4, ?5)");
        sql::Statement prune(db, kPrune);
        ins.bind(1, when);
        ins.bind(2, static_cast<std::int64_t>(car));
        ins.bind(3, track);
        ins.bind(4, static_cast<std::int64_t>(lineMs));
        ins.bindBlob(5, tape);
        prune.bind(1, static_cast<std::int64_t>(kKeep));
        if (ins.done() && prune.done()) return true;
        engine::Log::error(std::string("Replays: the race was not kept: ") + sqlite3_errmsg(db));
        return false;
    });
    return w != TableSet::Written::NotWritten;
}

namespace {
// The rows `where` picks of one car and track (?1, ?2; ?3 the limit, ?5 a time), as `take`
// wants them. The tape's size is known before it is read: one no decoder would take is
// never loaded.
void readTapes(int car, const std::string& track, int limit, std::int64_t at, const std::string& where,
               const std::function<void(int lineMs, std::vector<std::uint8_t>)>& take) {
    kReplays.read([&](sqlite3* db) {
        sql::Statement st(db,
                          "SELECT line_ms, length(tape), CASE WHEN length(tape) <= ?4 THEN tape END FROM replays"
                          " WHERE car = ?1 AND track = ?2 " + where + " LIMIT ?3");
        st.bind(1, static_cast<std::int64_t>(car));
        st.bind(2, track);
        st.bind(3, static_cast<std::int64_t>(limit));
        st.bind(4, static_cast<std::int64_t>(ReplayStore::kMaxTapeBytes));
        st.bind(5, at);
        while (st.row()) {
            if (st.integer(1) > static_cast<std::int64_t>(ReplayStore::kMaxTapeBytes)) {
                engine::Log::warning("Replays: a kept race of " + std::to_string(st.integer(1)) +
                                     " bytes is longer than any race's tape; not read");
                continue;
            }
            take(static_cast<int>(st.integer(0)), st.blob(2));
        }
        return st.ok();
    });
}
}  // namespace

std::vector<ReplayStore::Best> ReplayStore::best(int car, const std::string& track, int limit) {
    std::vector<Best> out;
    readTapes(car, track, limit, 0, "ORDER BY line_ms, id",
              [&](int lineMs, std::vector<std::uint8_t> tape) { out.push_back({lineMs, std::move(tape)}); });
    return out;
}

std::vector<std::vector<std::uint8_t>> ReplayStore::startedBefore(int car, const std::string& track, std::int64_t at,
                                                                  int limit) {
    std::vector<std::vector<std::uint8_t>> out;
    readTapes(car, track, limit, at, "AND started <= ?5 ORDER BY started DESC, id DESC",
              [&](int, std::vector<std::uint8_t> tape) { out.push_back(std::move(tape)); });
    return out;
}

int ReplayStore::count() {
    int n = 0;
    kReplays.read([&](sqlite3* db) {
        sql::Statement st(db, "SELECT count(*) FROM replays");
        if (!st.row()) return false;
        n = static_cast<int>(st.integer(0));
        return true;
    });
    return n;
}
