#include "online/online_tables.h"

#include <sqlite3.h>

#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"

namespace online {

namespace {

constexpr const char* kTables[] = {"online_outbox", "online_account", "online_answers", "online_bests"};

constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS online_schema(version INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS online_outbox("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, car INTEGER NOT NULL, track TEXT NOT NULL, tape BLOB NOT NULL);"
    "CREATE TABLE IF NOT EXISTS online_account("
    " server TEXT PRIMARY KEY, player_id INTEGER NOT NULL, name TEXT NOT NULL, token TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS online_answers("
    " outbox_id INTEGER PRIMARY KEY, accepted INTEGER NOT NULL, rank INTEGER NOT NULL, et_ms INTEGER NOT NULL,"
    " rt_ms INTEGER NOT NULL, trap_kmh REAL NOT NULL, run_id INTEGER NOT NULL, refusal TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS online_bests("
    " server TEXT NOT NULL, car INTEGER NOT NULL, track TEXT NOT NULL, world_et_ms INTEGER NOT NULL,"
    " world_player TEXT NOT NULL, my_rank INTEGER NOT NULL, my_et_ms INTEGER NOT NULL,"
    " PRIMARY KEY(server, car, track));";

// The columns each table of this version has, to know a table of another shape.
constexpr const char* kShapes[] = {"id,car,track,tape", "server,player_id,name,token",
                                   "outbox_id,accepted,rank,et_ms,rt_ms,trap_kmh,run_id,refusal",
                                   "server,car,track,world_et_ms,world_player,my_rank,my_et_ms"};

class Statement {
public:
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s_, nullptr); }
    ~Statement() { sqlite3_finalize(s_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return s_; }
    explicit operator bool() const { return s_ != nullptr; }
    Statement& bind(int i, std::int64_t v) { sqlite3_bind_int64(s_, i, v); return *this; }
    Statement& bind(int i, double v) { sqlite3_bind_double(s_, i, v); return *this; }
    Statement& bind(int i, const std::string& v) {
        sqlite3_bind_text(s_, i, v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    bool run() { return s_ && sqlite3_step(s_) == SQLITE_DONE; }
    bool row() { return s_ && sqlite3_step(s_) == SQLITE_ROW; }
    std::int64_t integer(int c) const { return sqlite3_column_int64(s_, c); }
    std::string text(int c) const {
        const auto* p = sqlite3_column_text(s_, c);
        return p ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(sqlite3_column_bytes(s_, c))) : std::string();
    }

private:
    sqlite3_stmt* s_ = nullptr;
};

bool exec(sqlite3* db, const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) == SQLITE_OK) return true;
    engine::Log::error(std::string("Online: ") + (err ? err : "unknown error") + " in: " + sql);
    sqlite3_free(err);
    return false;
}

std::int64_t queryInt(sqlite3* db, const std::string& sql, std::int64_t fallback) {
    Statement st(db, sql.c_str());
    return st.row() ? st.integer(0) : fallback;
}

std::string shape(sqlite3* db, const std::string& table) {
    Statement st(db, ("SELECT group_concat(name, ',') FROM pragma_table_info('" + table + "')").c_str());
    return st.row() ? st.text(0) : std::string();
}

const bool kDeclared = (Tables::declareTables(), true);

// Runs `work` on a prepared store; false when there is none (memory only) or it failed.
template <class F>
bool withTables(F&& work) {
    return engine::Prefs::withDatabase([&](sqlite3* db) { return Tables::prepare(db) && work(db); });
}

}  // namespace

void Tables::declareTables() {
    engine::PrefStore::declareTable("online_schema", "SELECT 1");
    for (const char* t : kTables) {
        engine::PrefStore::declareTable(t, "SELECT 1");
        engine::PrefStore::declareTable(std::string(t) + "_set_aside", "SELECT 1");
    }
}

bool Tables::prepare(sqlite3* db) {
    (void)kDeclared;
    const bool hasSchema = queryInt(db, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='online_schema'", 0) > 0;
    const std::int64_t version = hasSchema ? queryInt(db, "SELECT version FROM online_schema LIMIT 1", 0) : 0;
    bool ours = version == kSchemaVersion;
    for (std::size_t i = 0; ours && i < std::size(kTables); ++i) ours = shape(db, kTables[i]) == kShapes[i];
    if (ours) return true;
    for (const char* t : kTables) {
        if (shape(db, t).empty()) continue;
        // Not a table this version reads: kept under another name (the last one only).
        engine::Log::error(std::string("Online: the table ") + t + " (schema " + std::to_string(version) +
                           ") is not one this game reads; renamed to " + t + "_set_aside");
        if (!exec(db, std::string("DROP TABLE IF EXISTS ") + t + "_set_aside") ||
            !exec(db, std::string("ALTER TABLE ") + t + " RENAME TO " + t + "_set_aside"))
            return false;
    }
    return exec(db, kCreate) && exec(db, "DELETE FROM online_schema") &&
           exec(db, "INSERT INTO online_schema(version) VALUES(" + std::to_string(kSchemaVersion) + ")");
}

std::int64_t Tables::queue(int car, const std::string& track, const std::vector<std::uint8_t>& tape) {
    std::int64_t id = 0;
    withTables([&](sqlite3* db) {
        Statement ins(db, "INSERT INTO online_outbox(car, track, tape) VALUES(?1, ?2, ?3)");
        if (!ins) return false;
        ins.bind(1, std::int64_t{car}).bind(2, track);
        sqlite3_bind_blob(ins.get(), 3, tape.data(), static_cast<int>(tape.size()), SQLITE_TRANSIENT);
        if (!ins.run()) return false;
        id = sqlite3_last_insert_rowid(db);
        Statement prune(db, "DELETE FROM online_outbox WHERE id NOT IN (SELECT id FROM online_outbox ORDER BY id DESC LIMIT ?1)");
        return prune.bind(1, std::int64_t{kOutboxKeep}).run();
    });
    return id;
}

std::vector<OutboxRow> Tables::queued(int limit) {
    std::vector<OutboxRow> out;
    withTables([&](sqlite3* db) {
        Statement st(db, "SELECT id, car, track, tape FROM online_outbox ORDER BY id LIMIT ?1");
        st.bind(1, std::int64_t{limit});
        while (st.row()) {
            OutboxRow r{st.integer(0), static_cast<int>(st.integer(1)), st.text(2), {}};
            const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(st.get(), 3));
            r.tape.assign(p, p + sqlite3_column_bytes(st.get(), 3));
            out.push_back(std::move(r));
        }
        return true;
    });
    return out;
}

void Tables::remove(std::int64_t outboxId) {
    withTables([&](sqlite3* db) { return Statement(db, "DELETE FROM online_outbox WHERE id = ?1").bind(1, outboxId).run(); });
}

int Tables::queuedCount() {
    int n = 0;
    withTables([&](sqlite3* db) {
        n = static_cast<int>(queryInt(db, "SELECT count(*) FROM online_outbox", 0));
        return true;
    });
    return n;
}

std::optional<Account> Tables::account(const std::string& server) {
    std::optional<Account> a;
    withTables([&](sqlite3* db) {
        Statement st(db, "SELECT player_id, name, token FROM online_account WHERE server = ?1");
        if (st.bind(1, server).row()) a = Account{st.integer(0), st.text(1), st.text(2)};
        return true;
    });
    return a;
}

void Tables::setAccount(const std::string& server, const Account& a) {
    withTables([&](sqlite3* db) {
        return Statement(db, "INSERT OR REPLACE INTO online_account(server, player_id, name, token) VALUES(?1, ?2, ?3, ?4)")
            .bind(1, server).bind(2, a.playerId).bind(3, a.name).bind(4, a.token).run();
    });
}

void Tables::forgetAccount(const std::string& server) {
    withTables([&](sqlite3* db) { return Statement(db, "DELETE FROM online_account WHERE server = ?1").bind(1, server).run(); });
}

void Tables::keepAnswer(const Answer& a) {
    withTables([&](sqlite3* db) {
        return Statement(db, "INSERT OR REPLACE INTO online_answers(outbox_id, accepted, rank, et_ms, rt_ms, trap_kmh,"
                             " run_id, refusal) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)")
            .bind(1, a.outboxId).bind(2, std::int64_t{a.accepted}).bind(3, std::int64_t{a.rank})
            .bind(4, std::int64_t{a.etMs}).bind(5, std::int64_t{a.rtMs}).bind(6, a.trapKmh).bind(7, a.runId)
            .bind(8, a.refusal).run() &&
            // Only the latest answers are shown; older ones go.
            Statement(db, "DELETE FROM online_answers WHERE outbox_id NOT IN"
                          " (SELECT outbox_id FROM online_answers ORDER BY outbox_id DESC LIMIT 50)").run();
    });
}

std::optional<Answer> Tables::answer(std::int64_t outboxId) {
    std::optional<Answer> a;
    withTables([&](sqlite3* db) {
        Statement st(db, "SELECT accepted, rank, et_ms, rt_ms, trap_kmh, run_id, refusal FROM online_answers WHERE outbox_id = ?1");
        if (st.bind(1, outboxId).row())
            a = Answer{outboxId, st.integer(0) != 0, static_cast<int>(st.integer(1)), static_cast<int>(st.integer(2)),
                       static_cast<int>(st.integer(3)), sqlite3_column_double(st.get(), 4), st.integer(5), st.text(6)};
        return true;
    });
    return a;
}

void Tables::keepBest(const std::string& server, const WorldBest& b) {
    withTables([&](sqlite3* db) {
        return Statement(db, "INSERT OR REPLACE INTO online_bests(server, car, track, world_et_ms, world_player, my_rank,"
                             " my_et_ms) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)")
            .bind(1, server).bind(2, std::int64_t{b.car}).bind(3, b.track).bind(4, std::int64_t{b.worldEtMs})
            .bind(5, b.worldPlayer).bind(6, std::int64_t{b.myRank}).bind(7, std::int64_t{b.myEtMs}).run();
    });
}

std::vector<WorldBest> Tables::bests(const std::string& server) {
    std::vector<WorldBest> out;
    withTables([&](sqlite3* db) {
        Statement st(db, "SELECT car, track, world_et_ms, world_player, my_rank, my_et_ms FROM online_bests"
                         " WHERE server = ?1 ORDER BY car, track");
        st.bind(1, server);
        while (st.row())
            out.push_back({static_cast<int>(st.integer(0)), st.text(1), static_cast<int>(st.integer(2)), st.text(3),
                           static_cast<int>(st.integer(4)), static_cast<int>(st.integer(5))});
        return true;
    });
    return out;
}

}  // namespace online
