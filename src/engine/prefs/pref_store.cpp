#include "engine/prefs/pref_store.h"

#include <sqlite3.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>
#include <variant>
#include <vector>

#include "engine/core/log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// WAL with synchronous=FULL: a committed set is in the WAL file and fsynced before the call
// returns, so it survives a killed process and also a power cut (NORMAL would survive the
// former only). A set costs a fraction of a millisecond; the game writes rarely.
constexpr const char* kSetupSql =
    "PRAGMA busy_timeout = 2000;"
    "PRAGMA synchronous = FULL;";
constexpr const char* kSchemaSql =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type INTEGER NOT NULL,"  // 0: integer, 1: text
    " value);"
    "PRAGMA user_version = 1;";  // also proves the file can be written

constexpr int kTypeInt = 0;
constexpr int kTypeText = 1;

using Value = std::variant<int, std::string>;

// How opening a file went.
enum class OpenResult { Ok, Damaged, Unwritable };

bool isDamageCode(int rc) {
    rc &= 0xff;
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT || rc == SQLITE_FORMAT;
}

std::string timestampSuffix() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

struct DeclaredTable {
    std::string name, createSql;
};
std::vector<DeclaredTable>& declaredTables() {
    static std::vector<DeclaredTable> tables;
    return tables;
}
std::mutex& declaredTablesMutex() {
    static std::mutex m;
    return m;
}

std::function<void(const PrefWrite&)>& writeObserver() {
    static std::function<void(const PrefWrite&)> observer;
    return observer;
}

}  // namespace

struct PrefStore::Impl {
    sqlite3* db = nullptr;
    sqlite3_stmt* getStmt = nullptr;
    sqlite3_stmt* setStmt = nullptr;
    sqlite3_stmt* hasStmt = nullptr;
    sqlite3_stmt* delStmt = nullptr;
    // Used instead of the file when it cannot be written (or no path was given).
    std::map<std::string, Value, std::less<>> memory;
    bool warnedMemory = false;
    // Recursive: a PrefTransaction holds it from its start to its commit, and the sets made
    // under it take it again.
    mutable std::recursive_mutex mutex;
    int depth = 0;        // open PrefTransactions
    unsigned group = 0;   // the open group's number, for the write observer
    // Writes of the open group, told to the observer as done once it has committed.
    struct Held {
        std::string key;
        PrefWrite::Kind kind;
        int intValue;
        std::string text;
    };
    std::vector<Held> held;
    std::string error;  // last SQLite message, for log lines

    ~Impl() { closeDb(); }

    void closeDb() {
        for (sqlite3_stmt** s : {&getStmt, &setStmt, &hasStmt, &delStmt}) {
            sqlite3_finalize(*s);
            *s = nullptr;
        }
        if (db) sqlite3_close_v2(db);
        db = nullptr;
    }

    OpenResult fail(int rc) {
        error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        closeDb();
        return isDamageCode(rc) ? OpenResult::Damaged : OpenResult::Unwritable;
    }

    OpenResult open(const std::string& path) {
        int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) return fail(rc);
        sqlite3_extended_result_codes(db, 0);
        if ((rc = sqlite3_exec(db, kSetupSql, nullptr, nullptr, nullptr)) != SQLITE_OK) return fail(rc);
        if (sqlite3_db_readonly(db, "main") == 1) {
            error = "the file is read-only";
            closeDb();
            return OpenResult::Unwritable;
        }

        // The first read of a garbage file fails here.
        sqlite3_stmt* st = nullptr;
        if ((rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr)) != SQLITE_OK) return fail(rc);
        rc = sqlite3_step(st);
        std::string check = rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) : "";
        sqlite3_finalize(st);
        if (rc != SQLITE_ROW) return fail(rc);
        if (check != "ok") {
            error = "quick_check: " + check;
            closeDb();
            return OpenResult::Damaged;
        }

        // A "prefs" table of another shape is some other program's file: set it aside untouched.
        if ((rc = sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'prefs'", -1,
                                     &st, nullptr)) != SQLITE_OK)
            return fail(rc);
        bool hasTable = sqlite3_step(st) == SQLITE_ROW;
        sqlite3_finalize(st);
        if (hasTable) {
            rc = sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs LIMIT 0", -1, &st, nullptr);
            sqlite3_finalize(st);
            if (rc != SQLITE_OK) {
                error = std::string("unexpected table layout: ") + sqlite3_errmsg(db);
                closeDb();
                return OpenResult::Damaged;
            }
        } else {
            // Tables but none of ours: another program's database put in the store's place.
            if ((rc = sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table'", -1, &st, nullptr)) !=
                SQLITE_OK)
                return fail(rc);
            const bool otherTables = sqlite3_step(st) == SQLITE_ROW;
            sqlite3_finalize(st);
            if (otherTables) {
                error = "another program's database";
                closeDb();
                return OpenResult::Damaged;
            }
        }

        // Only a file known to be ours is switched to WAL (that rewrites its header).
        // journal_mode answers with the mode in force.
        if ((rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode = WAL", -1, &st, nullptr)) != SQLITE_OK) return fail(rc);
        rc = sqlite3_step(st);
        std::string mode = rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) : "";
        sqlite3_finalize(st);
        if (rc != SQLITE_ROW) return fail(rc);
        if (mode != "wal") Log::info("prefs: WAL not available for " + path + ", using journal mode " + mode);

        if ((rc = sqlite3_exec(db, kSchemaSql, nullptr, nullptr, nullptr)) != SQLITE_OK) return fail(rc);
        {
            std::lock_guard tables(declaredTablesMutex());
            for (const DeclaredTable& t : declaredTables())
                if ((rc = sqlite3_exec(db, t.createSql.c_str(), nullptr, nullptr, nullptr)) != SQLITE_OK) return fail(rc);
        }
        struct {
            sqlite3_stmt** stmt;
            const char* sql;
        } statements[] = {
            {&getStmt, "SELECT type, value FROM prefs WHERE key = ?1"},
            {&setStmt, "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)"},
            {&hasStmt, "SELECT 1 FROM prefs WHERE key = ?1"},
            {&delStmt, "DELETE FROM prefs WHERE key = ?1"},
        };
        for (auto& s : statements) {
            if ((rc = sqlite3_prepare_v3(db, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr)) != SQLITE_OK)
                return fail(rc);
        }
        return OpenResult::Ok;
    }

    // Reads every value of a file that can be read but not written, so the game still
    // starts with the player's progress.
    void preloadReadOnly(const std::string& path) {
        sqlite3* ro = nullptr;
        std::string uri = "file:" + path + "?mode=ro&immutable=1";
        if (sqlite3_open_v2(uri.c_str(), &ro, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(ro, "SELECT key, type, value FROM prefs", -1, &st, nullptr) == SQLITE_OK) {
                while (sqlite3_step(st) == SQLITE_ROW) {
                    std::string key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                    if (sqlite3_column_int(st, 1) == kTypeInt)
                        memory[key] = sqlite3_column_int(st, 2);
                    else
                        memory[key] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
                }
            }
            sqlite3_finalize(st);
        }
        sqlite3_close_v2(ro);
    }

    // Copies what the file holds into memory and stops using it (a write failed).
    void switchToMemory(const std::string& path, const std::string& why) {
        if (!warnedMemory)
            Log::warning("prefs: cannot write " + path + " (" + why + "); values are kept in memory only");
        warnedMemory = true;
        if (!db) return;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs", -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                std::string key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                if (memory.count(key)) continue;
                if (sqlite3_column_int(st, 1) == kTypeInt)
                    memory[key] = sqlite3_column_int(st, 2);
                else
                    memory[key] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
            }
        }
        sqlite3_finalize(st);
        closeDb();
    }

    // Runs a one-row statement with `key` bound; returns the step result.
    int stepKey(sqlite3_stmt* st, std::string_view key) const {
        sqlite3_reset(st);
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        return sqlite3_step(st);
    }

    // Each statement outside BEGIN/COMMIT is its own transaction: committed when step returns.
    void write(const std::string& path, std::string_view key, const Value* value) {
        if (db) {
            sqlite3_stmt* st = value ? setStmt : delStmt;
            sqlite3_reset(st);
            sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            if (value) {
                if (const int* i = std::get_if<int>(value)) {
                    sqlite3_bind_int(st, 2, kTypeInt);
                    sqlite3_bind_int(st, 3, *i);
                } else {
                    const std::string& s = std::get<std::string>(*value);
                    sqlite3_bind_int(st, 2, kTypeText);
                    sqlite3_bind_text(st, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
                }
            }
            int rc = sqlite3_step(st);
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
            if (rc == SQLITE_DONE) return;
            switchToMemory(path, sqlite3_errmsg(db));
        }
        if (value)
            memory.insert_or_assign(std::string(key), *value);
        else if (auto it = memory.find(key); it != memory.end())
            memory.erase(it);
    }

    // Copies every value that can still be read from a damaged file, set aside at `aside`,
    // into the fresh store, so one bad page does not cost the player everything. The table is
    // read in order as far as it goes; then every key that the key index still lists is
    // fetched on its own, which reaches rows beyond a damaged page. Works on a scratch copy
    // (with its write-ahead log) so the set-aside file stays exactly as it was found.
    // Returns how many values were recovered.
    int salvage(const std::string& path, const std::string& aside) {
        std::error_code ec;
        const std::string scratch = aside + ".salvage";
        fs::copy_file(aside, scratch, fs::copy_options::overwrite_existing, ec);
        if (ec) return 0;
        if (fs::exists(aside + "-wal", ec))
            fs::copy_file(aside + "-wal", scratch + "-wal", fs::copy_options::overwrite_existing, ec);

        std::map<std::string, Value> found;
        sqlite3* src = nullptr;
        if (sqlite3_open_v2(scratch.c_str(), &src, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            // Lets SQLite read a file shorter than its header says instead of refusing it.
            sqlite3_exec(src, "PRAGMA writable_schema = ON", nullptr, nullptr, nullptr);
            auto take = [&](sqlite3_stmt* st, int keyColumn, const std::string* knownKey) {
                const unsigned char* k = knownKey ? nullptr : sqlite3_column_text(st, keyColumn);
                if (!knownKey && !k) return;
                std::string key = knownKey ? *knownKey : reinterpret_cast<const char*>(k);
                const int type = sqlite3_column_int(st, keyColumn + 1);
                if (type == kTypeInt) {
                    found[key] = sqlite3_column_int(st, keyColumn + 2);
                } else if (type == kTypeText) {
                    const unsigned char* text = sqlite3_column_text(st, keyColumn + 2);
                    const int n = sqlite3_column_bytes(st, keyColumn + 2);
                    found[key] = std::string(text ? reinterpret_cast<const char*>(text) : "", static_cast<std::size_t>(n));
                }
            };
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(src, "SELECT key, type, value FROM prefs", -1, &st, nullptr) == SQLITE_OK)
                while (sqlite3_step(st) == SQLITE_ROW) take(st, 0, nullptr);
            sqlite3_finalize(st);

            std::vector<std::string> keys;
            st = nullptr;
            if (sqlite3_prepare_v2(src, "SELECT key FROM prefs INDEXED BY sqlite_autoindex_prefs_1 ORDER BY key", -1,
                                   &st, nullptr) == SQLITE_OK)
                while (sqlite3_step(st) == SQLITE_ROW)
                    if (const unsigned char* k = sqlite3_column_text(st, 0)) keys.emplace_back(reinterpret_cast<const char*>(k));
            sqlite3_finalize(st);
            st = nullptr;
            if (sqlite3_prepare_v2(src, "SELECT type, value FROM prefs WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
                for (const std::string& key : keys) {
                    if (found.count(key)) continue;
                    sqlite3_reset(st);
                    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
                    if (sqlite3_step(st) == SQLITE_ROW) take(st, -1, &key);
                }
            }
            sqlite3_finalize(st);
        }
        sqlite3_close_v2(src);
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(scratch + suffix, ec);

        if (!db || found.empty()) return 0;
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (const auto& [key, value] : found) write(path, key, &value);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        return static_cast<int>(found.size());
    }
};

PrefStore::PrefStore(const std::string& path) : impl_(std::make_unique<Impl>()), path_(path) {
    if (path.empty()) return;  // memory only, by request

    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty() && !fs::exists(parent, ec)) fs::create_directories(parent, ec);

    // SQLite takes an empty file for a new store without a word; it held nothing to keep (a
    // copy cut short, or a crash before the first write), but the player should hear of it.
    if (fs::is_regular_file(path, ec) && fs::file_size(path, ec) == 0 && !ec)
        Log::warning("prefs: store " + path + " was an empty file; starting a fresh store");

    OpenResult result = impl_->open(path);
    if (result == OpenResult::Damaged) {
        std::string why = impl_->error;
        std::string aside = path + ".damaged-" + timestampSuffix();
        for (int n = 2; fs::exists(aside, ec); ++n) aside = path + ".damaged-" + timestampSuffix() + "-" + std::to_string(n);
        fs::rename(path, aside, ec);
        if (ec) {
            // Never overwrite what could not be moved: keep it, and keep values in memory.
            Log::error("prefs: store " + path + " is damaged (" + why + ") and could not be moved aside (" +
                       ec.message() + "); values are kept in memory only");
            impl_->warnedMemory = true;
            return;
        }
        // The old write-ahead log belongs to the damaged file; a fresh file must not replay it.
        std::error_code ignore;
        if (fs::exists(path + "-wal", ignore)) fs::rename(path + "-wal", aside + "-wal", ignore);
        fs::remove(path + "-shm", ignore);
        setAside_ = aside;
        result = impl_->open(path);
        const int recovered = result == OpenResult::Ok ? impl_->salvage(path, aside) : 0;
        Log::error("prefs: store " + path + " is damaged (" + why + "); moved to " + aside +
                   ", starting a fresh store with the " + std::to_string(recovered) + " values still readable");
    }
    if (result != OpenResult::Ok) {
        impl_->preloadReadOnly(path);
        impl_->switchToMemory(path, impl_->error);
    }
}

PrefStore::~PrefStore() = default;

bool PrefStore::persistent() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->db != nullptr;
}

int PrefStore::getInt(std::string_view key, int defaultValue) const {
    std::lock_guard lock(impl_->mutex);
    if (impl_->db) {
        sqlite3_stmt* st = impl_->getStmt;
        int result = defaultValue;
        if (impl_->stepKey(st, key) == SQLITE_ROW && sqlite3_column_int(st, 0) == kTypeInt)
            result = sqlite3_column_int(st, 1);
        sqlite3_reset(st);
        return result;
    }
    auto it = impl_->memory.find(key);
    if (it == impl_->memory.end()) return defaultValue;
    const int* i = std::get_if<int>(&it->second);
    return i ? *i : defaultValue;
}

std::string PrefStore::getString(std::string_view key, std::string_view defaultValue) const {
    std::string result;
    if (!readString(key, result)) result.assign(defaultValue);
    return result;
}

bool PrefStore::readString(std::string_view key, std::string& out) const {
    std::lock_guard lock(impl_->mutex);
    out.clear();
    bool found = false;
    if (impl_->db) {
        sqlite3_stmt* st = impl_->getStmt;
        if (impl_->stepKey(st, key) == SQLITE_ROW && sqlite3_column_int(st, 0) == kTypeText) {
            const unsigned char* text = sqlite3_column_text(st, 1);
            const int n = sqlite3_column_bytes(st, 1);
            if (text) out.assign(reinterpret_cast<const char*>(text), static_cast<std::size_t>(n));
            found = true;
        }
        sqlite3_reset(st);
        return found;
    }
    auto it = impl_->memory.find(key);
    if (it == impl_->memory.end()) return false;
    const std::string* s = std::get_if<std::string>(&it->second);
    if (s) out.assign(*s);
    return s != nullptr;
}

bool PrefStore::hasKey(std::string_view key) const {
    std::lock_guard lock(impl_->mutex);
    if (impl_->db) {
        bool found = impl_->stepKey(impl_->hasStmt, key) == SQLITE_ROW;
        sqlite3_reset(impl_->hasStmt);
        return found;
    }
    return impl_->memory.find(key) != impl_->memory.end();
}


void PrefStore::setWriteObserver(std::function<void(const PrefWrite&)> observer) {
    writeObserver() = std::move(observer);
}

void PrefStore::setInt(std::string_view key, int value) { change({key, PrefWrite::Kind::Int, value, {}}); }
void PrefStore::setString(std::string_view key, std::string_view value) {
    change({key, PrefWrite::Kind::String, 0, value});
}
void PrefStore::deleteKey(std::string_view key) { change({key, PrefWrite::Kind::Delete, 0, {}}); }

// One set or delete, told to the observer before and once committed: at once outside a
// group, at the group's commit inside one.
void PrefStore::change(PrefWrite w) {
    std::lock_guard lock(impl_->mutex);
    w.stage = PrefWrite::Stage::Starting;
    w.persistent = impl_->db != nullptr;
    w.group = impl_->depth > 0 ? impl_->group : 0;
    if (writeObserver()) writeObserver()(w);
    if (w.kind == PrefWrite::Kind::Delete) {
        impl_->write(path_, w.key, nullptr);
    } else {
        const Value v = w.kind == PrefWrite::Kind::Int ? Value(w.intValue) : Value(std::string(w.text));
        impl_->write(path_, w.key, &v);
    }
    if (impl_->depth > 0) {
        impl_->held.push_back({std::string(w.key), w.kind, w.intValue, std::string(w.text)});
        return;
    }
    w.stage = PrefWrite::Stage::Done;
    w.persistent = impl_->db != nullptr;
    if (writeObserver()) writeObserver()(w);
}

void PrefStore::beginGroup() {
    impl_->mutex.lock();  // held until the matching endGroup
    if (impl_->depth++ > 0) return;
    static std::atomic<unsigned> groups{0};
    impl_->group = ++groups;
    if (impl_->db && sqlite3_exec(impl_->db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        impl_->switchToMemory(path_, sqlite3_errmsg(impl_->db));
}

void PrefStore::endGroup() {
    if (--impl_->depth == 0) {
        // A failed COMMIT leaves the transaction open: what it wrote is copied into memory
        // before the connection (and the transaction) is dropped.
        if (impl_->db && sqlite3_exec(impl_->db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            impl_->switchToMemory(path_, sqlite3_errmsg(impl_->db));
        std::vector<Impl::Held> held = std::move(impl_->held);
        impl_->held.clear();
        for (const Impl::Held& h : held) {
            PrefWrite w{h.key, h.kind, h.intValue, h.text, PrefWrite::Stage::Done, impl_->db != nullptr, impl_->group};
            if (writeObserver()) writeObserver()(w);
        }
        impl_->group = 0;
    }
    impl_->mutex.unlock();
}

bool PrefStore::withDatabase(const std::function<bool(sqlite3* db)>& work) {
    PrefTransaction group(*this);
    if (!impl_->db) return false;
    sqlite3* db = impl_->db;
    if (sqlite3_exec(db, "SAVEPOINT extra_work", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    const bool ok = work(db);
    if (!ok) sqlite3_exec(db, "ROLLBACK TO extra_work", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "RELEASE extra_work", nullptr, nullptr, nullptr);
    return ok;
}

void PrefStore::declareTable(std::string_view name, std::string_view createSql) {
    std::lock_guard lock(declaredTablesMutex());
    auto& tables = declaredTables();
    std::erase_if(tables, [&](const DeclaredTable& t) { return t.name == name; });
    tables.push_back({std::string(name), std::string(createSql)});
}

PrefTransaction::PrefTransaction() : PrefTransaction(*Prefs::store()) {}
PrefTransaction::PrefTransaction(PrefStore& store) : store_(store) { store_.beginGroup(); }
PrefTransaction::~PrefTransaction() { store_.endGroup(); }

// --- the game's store ---

namespace {
struct PrefsState {
    std::mutex mutex;
    std::unique_ptr<PrefStore> store;
    std::unique_ptr<PrefStore> fallback;  // used before open / after close
};
PrefsState& prefs() {
    static PrefsState s;
    return s;
}
}  // namespace

void Prefs::open(const std::string& path) {
    if (path.empty()) Log::warning("prefs: no store path given; values are kept in memory only");
    auto fresh = std::make_unique<PrefStore>(path);
    std::lock_guard lock(prefs().mutex);
    prefs().store = std::move(fresh);
}

void Prefs::close() {
    std::lock_guard lock(prefs().mutex);
    prefs().store.reset();
    prefs().fallback.reset();
}

// Never null: without an open store, reads and writes go to a memory-only store (said once).
PrefStore* Prefs::store() {
    PrefsState& s = prefs();
    std::lock_guard lock(s.mutex);
    if (s.store) return s.store.get();
    if (!s.fallback) {
        Log::warning("prefs: no store is open; values are kept in memory only");
        s.fallback = std::make_unique<PrefStore>("");
    }
    return s.fallback.get();
}

int Prefs::getInt(std::string_view key, int defaultValue) { return store()->getInt(key, defaultValue); }
void Prefs::setInt(std::string_view key, int value) { store()->setInt(key, value); }
std::string Prefs::getString(std::string_view key, std::string_view defaultValue) {
    return store()->getString(key, defaultValue);
}
bool Prefs::readString(std::string_view key, std::string& out) { return store()->readString(key, out); }
void Prefs::setString(std::string_view key, std::string_view value) { store()->setString(key, value); }
bool Prefs::hasKey(std::string_view key) { return store()->hasKey(key); }
void Prefs::deleteKey(std::string_view key) { store()->deleteKey(key); }
bool Prefs::withDatabase(const std::function<bool(sqlite3* db)>& work) { return store()->withDatabase(work); }

std::string Prefs::defaultPath(const std::string& userDataFolder) {
    if (const char* env = std::getenv("DRAGRACE_STORE"); env && *env) return env;
    if (userDataFolder.empty()) return "progress.db";
    fs::path p = fs::path(userDataFolder) / "progress.db";
    return p.string();
}

}  // namespace engine
