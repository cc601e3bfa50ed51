// The store's logic, written once over either engine's connections.
#include "store.h"

#include <chrono>
#include <thread>

#include "migrations.h"
#include "sql_conn.h"

namespace {

// The order is a contract with runRow, which reads by position. The aliases are fixed too: b must
// be the table of runs or bests, p the players.
const char* kRunColumns = "b.run_id, b.player_id, p.name, b.car, b.track, b.et_ms, b.rt_ms, b.trap_kmh, b.submitted_us";

// Builds a row from nine columns in the order of kRunColumns. The rank is not among them; board
// and rivals fill it in afterwards.
RunRow runRow(const SqlRow& r) {
    RunRow out;
    out.id = sqlInt(r[0]);
    out.playerId = sqlInt(r[1]);
    out.player = sqlText(r[2]);
    out.car = static_cast<int>(sqlInt(r[3]));
    out.track = sqlText(r[4]);
    out.etMs = static_cast<int>(sqlInt(r[5]));
    out.rtMs = static_cast<int>(sqlInt(r[6]));
    out.trapKmh = sqlDouble(r[7]);
    out.submittedUs = sqlInt(r[8]);
    return out;
}

// Each method borrows a connection from the pool. Single reads take a lease directly; writes that
// must hold together go through transact.
class SqlStore final : public Store {
public:
    SqlStore(bool sqlite, std::function<std::unique_ptr<SqlConn>()> open, int connections)
        : sqlite_(sqlite), pool_(std::move(open), connections) {
        // Runs before the constructor returns, so no method can meet a database without its
        // tables. A failed migration means no store is made.
        migrate();
    }

    const char* kind() const override { return sqlite_ ? "sqlite" : "postgresql"; }

    std::optional<std::int64_t> addPlayer(const std::string& name, const std::string& nameKey,
                                          const std::string& tokenHash, std::int64_t nowUs) override {
        std::optional<std::int64_t> id;
        pool_.transact(true, [&](SqlConn& c) {
            const auto rows = c.exec(
                "INSERT INTO players (name, name_key, token_hash, created_us) VALUES ($1, $2, $3, $4) "
                "ON CONFLICT (name_key) DO NOTHING RETURNING id",
                {name, nameKey, tokenHash, nowUs});
            // On a taken name_key the insert does nothing and returns no row, so id stays empty
            // and the caller gets nullopt. The unique key decides, so two simultaneous requests
            // for one name cannot both succeed.
            if (!rows.empty()) id = sqlInt(rows[0][0]);
        });
        return id;
    }

    std::optional<PlayerRow> playerByToken(const std::string& tokenHash) override {
        auto c = pool_.take();
        const auto rows = c->exec("SELECT id, name FROM players WHERE token_hash = $1", {tokenHash});
        if (rows.empty()) return std::nullopt;
        return PlayerRow{sqlInt(rows[0][0]), sqlText(rows[0][1])};
    }

    // Stores the run, updates the player's best and raises the board version in one transaction,
    // so a reader never sees one without the others. A tape already stored changes nothing and is
    // reported as a duplicate.
    AddedRun addRun(const NewRun& n) override {
        AddedRun out;
        pool_.transact(true, [&](SqlConn& c) {
            const auto rows = c.exec(
                "INSERT INTO runs (player_id, car, track, et_ms, rt_ms, trap_kmh, submitted_us, tape_key, tape) "
                "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9) ON CONFLICT (tape_key) DO NOTHING RETURNING id",
                {n.playerId, std::int64_t{n.car}, n.track, std::int64_t{n.etMs}, std::int64_t{n.rtMs}, n.trapKmh,
                 n.submittedUs, n.tapeKey, n.tape});
            if (rows.empty()) {
                // No returned row means the tape_key exists, so the earlier run is looked up to
                // report its id and its owner, who may be another player.
                const auto was = c.exec("SELECT id, player_id FROM runs WHERE tape_key = $1", {n.tapeKey});
                out.duplicate = true;
                if (!was.empty()) {
                    out.runId = sqlInt(was[0][0]);
                    out.duplicateOwner = sqlInt(was[0][1]);
                }
                // Leaves only the body: transact still commits, with nothing changed and the board
                // version as it was.
                return;
            }
            out.runId = sqlInt(rows[0][0]);
            // The player's best: replaced by a faster run, or an equal one made earlier.
            c.exec("INSERT INTO bests (player_id, car, track, run_id, et_ms, rt_ms, trap_kmh, submitted_us) "
                   "VALUES ($1, $2, $3, $4, $5, $6, $7, $8) ON CONFLICT (player_id, car, track) DO UPDATE SET "
                   "run_id = excluded.run_id, et_ms = excluded.et_ms, rt_ms = excluded.rt_ms, "
                   "trap_kmh = excluded.trap_kmh, submitted_us = excluded.submitted_us "
                   "WHERE excluded.et_ms < bests.et_ms OR "
                   "(excluded.et_ms = bests.et_ms AND excluded.submitted_us < bests.submitted_us)",
                   {n.playerId, std::int64_t{n.car}, n.track, out.runId, std::int64_t{n.etMs}, std::int64_t{n.rtMs},
                    n.trapKmh, n.submittedUs});
            // Raised for every stored run, even one that did not beat the player's best, so boards
            // cached under the old version stop matching.
            c.exec("UPDATE board_version SET version = version + 1 WHERE id = 1");
        });
        return out;
    }

    // One more than the number of other players' bests that are ahead, where an equal time counts
    // only if submitted earlier. With others at 11900, 12000 (earlier) and 12100, a run of 12000
    // ranks 3. The player's own best is left out, so a slower run is not pushed down by it.
    int rankOf(int car, const std::string& track, int etMs, std::int64_t submittedUs, std::int64_t playerId) override {
        auto c = pool_.take();
        const auto rows = c->exec(
            "SELECT COUNT(*) FROM bests WHERE car = $1 AND track = $2 AND player_id <> $3 AND "
            "(et_ms < $4 OR (et_ms = $4 AND submitted_us < $5))",
            {std::int64_t{car}, track, playerId, std::int64_t{etMs}, submittedUs});
        return 1 + static_cast<int>(sqlInt(rows.at(0).at(0)));
    }

    std::vector<RunRow> board(const BoardQuery& q) override {
        std::vector<SqlValue> params;
        std::string where;
        // The value is pushed first so that the list's size is its placeholder number. With only a
        // track given, the text is WHERE b.track = $1 and the limit below becomes $2. Column names
        // come from the literals below; the values are bound.
        auto filter = [&](const char* column, SqlValue v) {
            params.push_back(std::move(v));
            where += (where.empty() ? " WHERE " : " AND ") + std::string(column) + " = $" + std::to_string(params.size());
        };
        if (q.car) filter("b.car", std::int64_t{*q.car});
        if (q.track) filter("b.track", *q.track);
        params.emplace_back(std::int64_t{q.limit});
        const std::string limit = " LIMIT $" + std::to_string(params.size());
        std::string sql;
        if (q.car && q.track) {
            // One best per player already: the board is one index scan.
            sql = std::string("SELECT ") + kRunColumns + " FROM bests b JOIN players p ON p.id = b.player_id" + where +
                  " ORDER BY b.et_ms, b.submitted_us, b.run_id" + limit;
        } else {
            // Without both filters a player can have several bests, one per car and track.
            // ROW_NUMBER keeps each player's fastest, numbered 1, so nobody appears twice. The
            // outer list repeats the order of kRunColumns without the aliases, which do not exist
            // outside the subquery.
            sql = std::string("SELECT run_id, player_id, name, car, track, et_ms, rt_ms, trap_kmh, submitted_us FROM ("
                              "SELECT ") + kRunColumns +
                  ", ROW_NUMBER() OVER (PARTITION BY b.player_id ORDER BY b.et_ms, b.submitted_us, b.run_id) AS n "
                  "FROM bests b JOIN players p ON p.id = b.player_id" + where +
                  ") AS x WHERE n = 1 ORDER BY et_ms, submitted_us, run_id" + limit;
        }
        auto c = pool_.take();
        std::vector<RunRow> out;
        for (const SqlRow& r : c->exec(sql, params)) {
            out.push_back(runRow(r));
            // The rank is the position after the push, from 1 up, so equal times still get
            // different ranks here.
            out.back().rank = static_cast<int>(out.size());
        }
        return out;
    }

    std::optional<RunRow> run(std::int64_t id) override {
        auto c = pool_.take();
        // The columns are spelled out because the table of runs calls its key id, not run_id; the
        // order must still suit runRow.
        const auto rows = c->exec(
            "SELECT b.id, b.player_id, p.name, b.car, b.track, b.et_ms, b.rt_ms, b.trap_kmh, b.submitted_us "
            "FROM runs b JOIN players p ON p.id = b.player_id WHERE b.id = $1",
            {id});
        if (rows.empty()) return std::nullopt;
        return runRow(rows[0]);
    }

    std::optional<std::vector<std::uint8_t>> tape(std::int64_t id) override {
        auto c = pool_.take();
        const auto rows = c->exec("SELECT tape FROM runs WHERE id = $1", {id});
        // Nullopt means there is no such run, as opposed to a stored tape that is empty.
        if (rows.empty()) return std::nullopt;
        return sqlBlob(rows[0][0]);
    }

    // Returns up to each players on either side of etMs, fastest first, leaving out exceptPlayer.
    // For 12000 and each 2, with bests of 11500, 11800, 11900, 12000, 12300 and 12500, the result
    // is 11800, 11900, 12000, 12300; an equal time falls on the slower side.
    std::vector<RunRow> rivals(int car, const std::string& track, int etMs, std::int64_t exceptPlayer, int each) override {
        const std::string base = std::string("SELECT ") + kRunColumns +
                                 " FROM bests b JOIN players p ON p.id = b.player_id "
                                 "WHERE b.car = $1 AND b.track = $2 AND b.player_id <> $3 AND ";
        const std::vector<SqlValue> params{std::int64_t{car}, track, exceptPlayer, std::int64_t{etMs}, std::int64_t{each}};
        std::vector<SqlRow> faster, slower;
        {
            // The lease ends with this block, before rankOf takes one of its own. Held longer, a
            // pool of one connection would wait on itself forever.
            auto c = pool_.take();
            faster = c->exec(base + "b.et_ms < $4 ORDER BY b.et_ms DESC, b.submitted_us DESC, b.run_id DESC LIMIT $5", params);
            slower = c->exec(base + "b.et_ms >= $4 ORDER BY b.et_ms, b.submitted_us, b.run_id LIMIT $5", params);
        }
        std::vector<RunRow> out;
        // The faster rows were read nearest first so that LIMIT keeps the closest; walking them
        // backwards restores fastest first.
        for (auto it = faster.rbegin(); it != faster.rend(); ++it) out.push_back(runRow(*it));
        for (const SqlRow& r : slower) out.push_back(runRow(r));
        // Ranks are places on the whole board for that car and track, so exceptPlayer's best
        // counts here although it is not listed.
        for (RunRow& r : out) r.rank = rankOf(r.car, r.track, r.etMs, r.submittedUs, r.playerId);
        return out;
    }

    std::int64_t boardVersion() override {
        auto c = pool_.take();
        const auto rows = c->exec("SELECT version FROM board_version WHERE id = 1");
        return rows.empty() ? 0 : sqlInt(rows[0][0]);
    }

    int schemaVersion() override {
        auto c = pool_.take();
        // With no migration recorded MAX gives null, which COALESCE turns into 0.
        const auto rows = c->exec("SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
        return static_cast<int>(sqlInt(rows.at(0).at(0)));
    }

private:
    // Each migration not yet recorded, in its own transaction with its record. Servers
    // starting together on one database take turns through the lock on the record table.
    void migrate() {
        const char* record =
            "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, name TEXT NOT NULL, "
            "applied_us BIGINT NOT NULL)";
        for (int attempt = 0;; ++attempt) {
            try {
                pool_.transact(true, [&](SqlConn& c) { c.script(record); });
                break;
            } catch (const StoreError&) {
                // Two servers creating the table at the same moment: one of them wins.
                if (attempt == 3) throw;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        for (const Migration& m : migrations()) {
            pool_.transact(true, [&](SqlConn& c) {
                // SQLite already holds the write lock from BEGIN IMMEDIATE, while PostgreSQL needs
                // an explicit one. It must come before the check below, so that a server which
                // waited here sees the record the other has just committed and skips the
                // migration.
                if (!sqlite_) c.script("LOCK TABLE schema_migrations IN EXCLUSIVE MODE");
                const auto done = c.exec("SELECT 1 FROM schema_migrations WHERE version = $1",
                                         {std::int64_t{migrationVersion(m)}});
                if (!done.empty()) return;
                for (const std::string& s : migrationStatements(m, sqlite_)) c.script(s);
                const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::system_clock::now().time_since_epoch()).count();
                // Recorded in the same transaction as its statements, so a migration that fails
                // halfway leaves no record and is tried again at the next start.
                c.exec("INSERT INTO schema_migrations (version, name, applied_us) VALUES ($1, $2, $3)",
                       {std::int64_t{migrationVersion(m)}, std::string(m.name), std::int64_t{now}});
            });
        }
    }

    bool sqlite_;
    SqlPool pool_;
};

}  // namespace

std::unique_ptr<Store> openSqliteStore(const std::string& path, int connections) {
    // The path is captured by value because the pool calls this whenever it needs another
    // connection, long after the argument is gone.
    return std::make_unique<SqlStore>(true, [path] { return openSqlite(path); }, connections);
}

std::unique_ptr<Store> openPostgresStore(const std::string& url, int connections) {
    return std::make_unique<SqlStore>(false, [url] { return openPostgres(url); }, connections);
}

// Chooses the engine by the prefix of the address. For SQLite the 7 characters of the prefix are
// cut, so sqlite:data.db opens data.db; a PostgreSQL address is passed on whole.
std::unique_ptr<Store> openStore(const std::string& url, int connections) {
    if (url.rfind("sqlite:", 0) == 0) return openSqliteStore(url.substr(7), connections);
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) return openPostgresStore(url, connections);
    throw StoreError("--db must be sqlite:PATH or postgresql://...: " + url);
}
