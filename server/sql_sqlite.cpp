// SQLite connections: WAL, NORMAL sync (a committed write survives a killed process; see
// docs/online.md), a busy wait instead of an immediate refusal, statements kept prepared.
#include <sqlite3.h>

#include <string>
#include <unordered_map>

#include "sql_conn.h"
#include "store.h"

namespace {

// One SQLite handle with its cache of prepared statements. The handle is opened without SQLite's
// own mutex, so it relies on the pool lending it to one thread at a time.
class SqliteConn final : public SqlConn {
public:
    explicit SqliteConn(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            // SQLite usually hands back a handle even when opening fails. The message is copied
            // before the close, which frees it, and the close is done here because the destructor
            // does not run for a constructor that throws.
            const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw StoreError("sqlite: cannot open " + path + ": " + why);
        }
        // Waits up to 10000 ms for another connection's lock before a statement fails as busy.
        sqlite3_busy_timeout(db_, 10000);
        script("PRAGMA journal_mode=WAL");
        script("PRAGMA synchronous=NORMAL");
        // SQLite leaves foreign keys unenforced by default and the setting is per connection, so
        // each new one turns it on.
        script("PRAGMA foreign_keys=ON");
    }
    ~SqliteConn() override {
        // Statements go first: sqlite3_close refuses to close a handle that still has unfinalized
        // ones.
        for (auto& [_, s] : cache_) sqlite3_finalize(s);
        sqlite3_close(db_);
    }

    void begin(bool write) override {
        script(write ? "BEGIN IMMEDIATE" : "BEGIN");
        open_ = true;
    }
    void commit() override {
        script("COMMIT");
        // Cleared only once COMMIT has succeeded. If it fails, for instance on a busy database,
        // open_ stays true and rollback still issues its ROLLBACK.
        open_ = false;
    }
    void rollback() override {
        // With no transaction open, as when BEGIN itself failed, ROLLBACK would be an error, and
        // the pool would then drop a good connection.
        if (!open_) return;
        open_ = false;
        script("ROLLBACK");
    }

    std::vector<SqlRow> exec(const std::string& sql, const std::vector<SqlValue>& params) override {
        sqlite3_stmt* s = statement(sql);
        // A cached statement may carry state from its last run: it must be reset before it can be
        // bound again, and clearing drops the old values.
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        for (std::size_t i = 0; i < params.size(); ++i) {
            // SQLite treats $1 as a name and numbers parameters by first appearance, not by the
            // digit. Looking up the index by name keeps params[0] on $1 wherever it stands in the
            // text; a repeated $4 shares one index.
            std::string name(1, '$');
            name += std::to_string(i + 1);
            const int at = sqlite3_bind_parameter_index(s, name.c_str());
            if (at == 0) continue;  // a parameter the statement does not use
            const SqlValue& v = params[i];
            int rc = SQLITE_OK;
            // SQLITE_TRANSIENT makes SQLite copy text and blobs, so the cached statement keeps no
            // pointer into the caller's values.
            if (auto* n = std::get_if<std::int64_t>(&v)) rc = sqlite3_bind_int64(s, at, *n);
            else if (auto* d = std::get_if<double>(&v)) rc = sqlite3_bind_double(s, at, *d);
            else if (auto* t = std::get_if<std::string>(&v)) rc = sqlite3_bind_text(s, at, t->data(), static_cast<int>(t->size()), SQLITE_TRANSIENT);
            else if (auto* b = std::get_if<std::vector<std::uint8_t>>(&v)) rc = sqlite3_bind_blob(s, at, b->data(), static_cast<int>(b->size()), SQLITE_TRANSIENT);
            else rc = sqlite3_bind_null(s, at);
            if (rc != SQLITE_OK) fail("bind");
        }
        std::vector<SqlRow> rows;
        for (;;) {
            const int rc = sqlite3_step(s);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) {
                // Resetting ends the failed run, so the cached statement does not stay active and
                // hold its locks.
                sqlite3_reset(s);
                fail("step");
            }
            SqlRow row;
            const int n = sqlite3_column_count(s);
            for (int c = 0; c < n; ++c) {
                switch (sqlite3_column_type(s, c)) {
                    case SQLITE_INTEGER: row.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(s, c))); break;
                    case SQLITE_FLOAT: row.emplace_back(sqlite3_column_double(s, c)); break;
                    case SQLITE_TEXT:
                        // The length comes from SQLite rather than from a terminator, so text with
                        // embedded zero bytes survives.
                        row.emplace_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, c)),
                                                     static_cast<std::size_t>(sqlite3_column_bytes(s, c))));
                        break;
                    case SQLITE_BLOB: {
                        const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(s, c));
                        row.emplace_back(std::vector<std::uint8_t>(p, p + sqlite3_column_bytes(s, c)));
                        break;
                    }
                    default: row.emplace_back(std::monostate{});
                }
            }
            rows.push_back(std::move(row));
        }
        // Ends the read at once; left active, the statement could hold its read transaction open
        // while the connection sits in the pool.
        sqlite3_reset(s);
        return rows;
    }

    void script(const std::string& sql) override {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            const std::string why = err ? err : sqlite3_errmsg(db_);
            // The message was allocated by SQLite and must be freed by it, after the copy into
            // why.
            sqlite3_free(err);
            throw StoreError("sqlite: " + why);
        }
    }

private:
    // Prepares a statement on first use and keeps it under its exact text until the connection
    // closes. A failed prepare throws before anything is cached.
    sqlite3_stmt* statement(const std::string& sql) {
        if (auto it = cache_.find(sql); it != cache_.end()) return it->second;
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) fail("prepare");
        cache_.emplace(sql, s);
        return s;
    }
    [[noreturn]] void fail(const char* what) { throw StoreError(std::string("sqlite ") + what + ": " + sqlite3_errmsg(db_)); }

    sqlite3* db_ = nullptr;
    bool open_ = false;
    std::unordered_map<std::string, sqlite3_stmt*> cache_;
};

}  // namespace

std::unique_ptr<SqlConn> openSqlite(const std::string& path) { return std::make_unique<SqliteConn>(path); }
