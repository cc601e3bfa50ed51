/*
 * Keeps finished races as rows in an SQLite table on the preference store's own connection and
 * reads back the fastest ones. Each public read or write passes a lambda to Prefs::withDatabase
 * and calls prepare() first, which checks the table's version and columns and sets aside or
 * creates tables as needed, so the SQL after it can rely on the shape. add() inserts a row and
 * then prunes; best() and count() return an empty result when the database cannot be used.
 * Declaring the table names to the store happens separately, while the program's statics are
 * initialised.
 */
#include "progress/replay_store.h"

#include <sqlite3.h>


#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"

namespace {

// Several statements in one string, which sqlite3_exec runs in turn. The index columns match
// best(): car and track are the filter, line_ms the sort order.
constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS replays_schema(version INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS replays("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " started INTEGER NOT NULL,"
    " car INTEGER NOT NULL,"
    " track TEXT NOT NULL,"
    " line_ms INTEGER NOT NULL,"
    " tape BLOB NOT NULL);"
    "CREATE INDEX IF NOT EXISTS replays_best ON replays(car, track, line_ms);";
// A read-only walk (the best runs) still goes through prepare(): the first use of a store
// makes the table.

// Everything but the newest rows and each car and track's best goes.
constexpr const char* kPrune =
    "DELETE FROM replays WHERE id NOT IN (SELECT id FROM replays ORDER BY id DESC LIMIT ?1)"
    " AND id NOT IN (SELECT (SELECT id FROM replays b WHERE b.car = r.car AND b.track = r.track"
    "  ORDER BY line_ms, id LIMIT 1) FROM replays r GROUP BY car, track);";

class Statement {
public:
    // When the SQL does not compile, SQLite leaves the handle null. The bool operator reports
    // that, and sqlite3_finalize accepts null, so the destructor needs no check.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s_, nullptr); }
    ~Statement() { sqlite3_finalize(s_); }
    sqlite3_stmt* get() const { return s_; }
    explicit operator bool() const { return s_ != nullptr; }

private:
    sqlite3_stmt* s_ = nullptr;
};

// The message is allocated by SQLite and must be released with sqlite3_free, after the log line
// has used it.
bool exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) == SQLITE_OK) return true;
    engine::Log::error(std::string("Replays: ") + (err ? err : "unknown error") + " in: " + sql);
    sqlite3_free(err);
    return false;
}

// Reads the first column of the first row. The fallback covers both SQL that does not compile,
// such as a query on a missing table, and a result without rows.
int queryInt(sqlite3* db, const char* sql, int fallback) {
    Statement st(db, sql);
    if (!st || sqlite3_step(st.get()) != SQLITE_ROW) return fallback;
    return sqlite3_column_int(st.get(), 0);
}

// True when the table has exactly the columns this version writes.
bool tableShapeIsOurs(sqlite3* db) {
    // The names are joined in one string, so a column that is missing, added or in another
    // position makes the comparison fail. A missing table gives NULL, caught by the null check on
    // cols.
    Statement st(db, "SELECT group_concat(name, ',') FROM pragma_table_info('replays')");
    if (!st || sqlite3_step(st.get()) != SQLITE_ROW) return false;
    const unsigned char* cols = sqlite3_column_text(st.get(), 0);
    return cols && std::string(reinterpret_cast<const char*>(cols)) == "id,started,car,track,line_ms,tape";
}

constexpr const char* kSetAside = "replays_set_aside";

// Known to the store by name in every program that links this file (the store refuses a
// file with tables it does not know); made here on first use.
const bool kDeclared = (ReplayStore::declareTables(), true);

}  // namespace

void ReplayStore::declareTables() {
    for (const char* t : {"replays", "replays_schema", kSetAside}) engine::PrefStore::declareTable(t, "SELECT 1");
}

bool ReplayStore::prepare(sqlite3* db) {
    (void)kDeclared;
    // Both tables are looked up in sqlite_master first, so a store that has neither is told apart
    // from one with a foreign table. Without a version row the version counts as 0, which never
    // equals kSchemaVersion (1).
    const bool hasTable = queryInt(db, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='replays'", 0) > 0;
    const bool hasSchema =
        queryInt(db, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='replays_schema'", 0) > 0;
    const int version = hasSchema ? queryInt(db, "SELECT version FROM replays_schema LIMIT 1", 0) : 0;
    if (hasTable && version == kSchemaVersion && tableShapeIsOurs(db)) return true;
    if (hasTable) {
        // Not a table this version can read: kept under another name (the last one only).
        engine::Log::error("Replays: the replays table (schema " + std::to_string(version) +
                           ") is not one this game reads; renamed to " + kSetAside);
        // The earlier set-aside table has to go first, because a rename onto an existing name
        // fails.
        if (!exec(db, "DROP TABLE IF EXISTS replays_set_aside") ||
            !exec(db, "ALTER TABLE replays RENAME TO replays_set_aside"))
            return false;
        // An index follows its table through a rename and keeps its name. Left in place, it would
        // make CREATE INDEX IF NOT EXISTS skip the index for the new table.
        exec(db, "DROP INDEX IF EXISTS replays_best");
    }
    // Emptying replays_schema before the insert keeps it at one row, which prepare() counts on
    // when it reads the version with LIMIT 1.
    return exec(db, kCreate) && exec(db, "DELETE FROM replays_schema") &&
           exec(db, ("INSERT INTO replays_schema(version) VALUES(" + std::to_string(kSchemaVersion) + ")").c_str());
}

bool ReplayStore::add(std::int64_t when, int car, const std::string& track, int lineMs,
                      const std::vector<std::uint8_t>& tape) {
    return engine::Prefs::withDatabase([&](sqlite3* db) {
        if (!prepare(db)) return false;
        Statement ins(db, "INSERT INTO replays(started, car, track, line_ms, tape) VALUES(?1, ?2, ?3, ?4, ?5)");
        // Both statements are compiled before either runs, so a prune that cannot be prepared
        // stops the call before a row is written.
        Statement prune(db, kPrune);
        if (!ins || !prune) return false;
        sqlite3_bind_int64(ins.get(), 1, when);
        sqlite3_bind_int(ins.get(), 2, car);
        sqlite3_bind_text(ins.get(), 3, track.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(ins.get(), 4, lineMs);
        // SQLITE_STATIC makes SQLite read the caller's bytes without copying them. That holds
        // because tape outlives ins, which is finalized when the lambda ends.
        sqlite3_bind_blob(ins.get(), 5, tape.data(), static_cast<int>(tape.size()), SQLITE_STATIC);
        sqlite3_bind_int(prune.get(), 1, kKeep);
        // The insert must come first so that the new row counts among the newest kKeep. With 1001
        // rows and kKeep at 1000, the oldest row goes unless it is the fastest of its car and
        // track.
        if (sqlite3_step(ins.get()) == SQLITE_DONE && sqlite3_step(prune.get()) == SQLITE_DONE) return true;
        engine::Log::error(std::string("Replays: the race was not kept: ") + sqlite3_errmsg(db));
        return false;
    });
}

std::vector<ReplayStore::Best> ReplayStore::best(int car, const std::string& track, int limit) {
    std::vector<Best> out;
    engine::Prefs::withDatabase([&](sqlite3* db) {
        if (!prepare(db)) return false;
        // Equal times are ordered by id, so the earlier race comes first, the same tie rule the
        // prune uses.
        Statement st(db, "SELECT line_ms, tape FROM replays WHERE car = ?1 AND track = ?2 ORDER BY line_ms, id LIMIT ?3");
        if (!st) return false;
        sqlite3_bind_int(st.get(), 1, car);
        sqlite3_bind_text(st.get(), 2, track.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st.get(), 3, limit);
        while (sqlite3_step(st.get()) == SQLITE_ROW) {
            Best b;
            b.lineMs = sqlite3_column_int(st.get(), 0);
            const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(st.get(), 1));
            // The blob pointer is valid only until the next step, so the bytes are copied here. An
            // empty blob has length 0 and gives an empty tape.
            b.tape.assign(p, p + sqlite3_column_bytes(st.get(), 1));
            out.push_back(std::move(b));
        }
        return true;
    });
    return out;
}

int ReplayStore::count() {
    int n = 0;
    engine::Prefs::withDatabase([&](sqlite3* db) {
        if (!prepare(db)) return false;
        n = queryInt(db, "SELECT count(*) FROM replays", 0);
        return true;
    });
    return n;
}
