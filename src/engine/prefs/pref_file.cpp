#include "engine/prefs/pref_file.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <system_error>

#include "engine/core/log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// WAL with synchronous=FULL: a committed write is in the WAL file and fsynced before the
// call returns, so it survives a killed process and also a power cut (NORMAL would survive
// the former only).
constexpr const char* kSetupSql =
    "PRAGMA busy_timeout = 2000;"
    "PRAGMA synchronous = FULL;";
constexpr int kLockWaitMs = 2000;
// The layout this version writes: the prefs table and user_version 1. A higher version, more
// columns or tables nobody declared are a newer version's, never rewritten by this one.
constexpr int kSchemaVersion = 1;
constexpr const char* kCreatePrefs =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type INTEGER NOT NULL,"  // 0: integer, 1: text
    " value)";
constexpr int kTypeInt = 0;
constexpr int kTypeText = 1;

bool isDamageCode(int rc) {
    rc &= 0xff;
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT || rc == SQLITE_FORMAT;
}

bool isBusyCode(int rc) {
    rc &= 0xff;
    return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

// A write the disk had no room for: SQLite says SQLITE_FULL for the -wal and the main file,
// but an I/O error for the -shm index (which it fills in so that a full disk cannot crash it).
int noRoom(sqlite3* db, int rc) {
    if ((rc & 0xff) == SQLITE_IOERR && db && sqlite3_system_errno(db) == ENOSPC) return SQLITE_FULL;
    return rc;
}

// One value of a row as stored: `typeColumn` holds the type, the next column the value.
// False for anything this version does not write (NULL, a type other than 0 and 1, a value
// of another storage class, an integer beyond int).
bool readValue(sqlite3_stmt* st, int typeColumn, PrefValue& out) {
    if (sqlite3_column_type(st, typeColumn) != SQLITE_INTEGER) return false;
    const sqlite3_int64 type = sqlite3_column_int64(st, typeColumn);
    const int v = typeColumn + 1;
    if (type == kTypeInt && sqlite3_column_type(st, v) == SQLITE_INTEGER) {
        const sqlite3_int64 i = sqlite3_column_int64(st, v);
        if (i < INT_MIN || i > INT_MAX) return false;
        out = static_cast<int>(i);
        return true;
    }
    if (type == kTypeText && sqlite3_column_type(st, v) == SQLITE_TEXT) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, v));
        out = std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(st, v)));
        return true;
    }
    return false;
}

std::string keyOf(sqlite3_stmt* st, int column) {
    if (sqlite3_column_type(st, column) != SQLITE_TEXT) return {};
    const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
    return std::string(k ? k : "", static_cast<std::size_t>(sqlite3_column_bytes(st, column)));
}

// Every row of the prefs table in `db`, as far as it reads. True when it read to the end.
bool readRows(sqlite3* db, PrefValues& out, BadKeys& bad) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs", -1, &st, nullptr) != SQLITE_OK) return false;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        std::string key = keyOf(st, 0);
        PrefValue value;
        if (key.empty() && sqlite3_column_type(st, 0) != SQLITE_TEXT) {
            bad.emplace_back("(a key that is not text)");
        } else if (readValue(st, 1, value)) {
            out.insert_or_assign(std::move(key), std::move(value));
        } else {
            bad.push_back(std::move(key));
        }
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

// One text answer of a statement, or empty; `rc` gets the step's result.
std::string scalarText(sqlite3* db, const char* sql, int& rc) {
    sqlite3_stmt* st = nullptr;
    if ((rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr)) != SQLITE_OK) return {};
    rc = sqlite3_step(st);
    std::string out;
    if (rc == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(st, 0);
        out = t ? reinterpret_cast<const char*>(t) : "";
        rc = SQLITE_OK;
    }
    sqlite3_finalize(st);
    return out;
}

std::vector<std::string> column(sqlite3* db, const char* sql, int& rc) {
    std::vector<std::string> out;
    sqlite3_stmt* st = nullptr;
    if ((rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr)) != SQLITE_OK) return out;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) out.push_back(keyOf(st, 0));
    sqlite3_finalize(st);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
    return out;
}

// A scratch folder of its own below the temporary folder, removed when it goes.
struct ScratchDir {
    std::string path;
    ScratchDir() {
        std::error_code ec;
        std::string tmpl = (fs::temp_directory_path(ec) / "dragrace-store-XXXXXX").string();
        if (!ec && mkdtemp(tmpl.data())) path = tmpl;
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

// Copies the file and its -wal (when there is one) into `dir`; the copy's path, or empty.
std::string copyWithWal(const std::string& path, const std::string& dir) {
    if (dir.empty()) return {};
    std::error_code ec;
    const std::string copy = dir + "/copy.db";
    fs::copy_file(path, copy, fs::copy_options::overwrite_existing, ec);
    if (ec) return {};
    if (fs::exists(path + "-wal", ec)) {
        fs::copy_file(path + "-wal", copy + "-wal", fs::copy_options::overwrite_existing, ec);
        if (ec) return {};
    }
    return copy;
}

// Reading a WAL file, even read-only, makes an empty -wal and its index beside it. For a file
// that is not to be written they are removed again, so it is left as it was found.
class SideFiles {
public:
    explicit SideFiles(const std::string& path) : path_(path) {
        std::error_code ec;
        hadWal_ = fs::exists(path + "-wal", ec);
        hadShm_ = fs::exists(path + "-shm", ec);
    }
    void removeNew() const {
        std::error_code ec;
        if (hadWal_ || fs::file_size(path_ + "-wal", ec) != 0 || ec) return;
        fs::remove(path_ + "-wal", ec);
        if (!hadShm_) fs::remove(path_ + "-shm", ec);
    }

private:
    std::string path_;
    bool hadWal_ = false, hadShm_ = false;
};

}  // namespace

PrefFile::~PrefFile() { close(); }

void PrefFile::close() {
    for (sqlite3_stmt** s : {&setStmt_, &delStmt_}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

PrefOpen PrefFile::fail(int rc) {
    rc = noRoom(db_, rc);
    if (db_) keepError();
    else error_ = sqlite3_errstr(rc);
    close();
    if (isDamageCode(rc)) return PrefOpen::Damaged;
    if ((rc & 0xff) == SQLITE_FULL) return PrefOpen::Full;
    return isBusyCode(rc) ? PrefOpen::Busy : PrefOpen::Unwritable;
}

PrefOpen PrefFile::open(const std::string& path) {
    close();
    SideFiles sideFiles(path);
    int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_extended_result_codes(db_, 0);
    // Until the file is known to be ours, closing it must not write into it (a checkpoint).
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if ((rc = sqlite3_exec(db_, kSetupSql, nullptr, nullptr, nullptr)) != SQLITE_OK) return fail(rc);
    if (sqlite3_db_readonly(db_, "main") == 1) {
        error_ = "the file is read-only";
        close();
        return PrefOpen::Unwritable;
    }
    const PrefOpen verdict = inspect(path);
    if (verdict != PrefOpen::Ok) {
        close();
        sideFiles.removeNew();
        return verdict;
    }
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    struct {
        sqlite3_stmt** stmt;
        const char* sql;
    } statements[] = {
        {&setStmt_, "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)"},
        {&delStmt_, "DELETE FROM prefs WHERE key = ?1"},
    };
    for (auto& s : statements)
        if ((rc = sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr)) != SQLITE_OK)
            return fail(rc);
    return PrefOpen::Ok;
}

// Reads the file's layout and makes it ours when it is new; writes nothing into a file that
// turns out to be damaged, another program's or a newer version's.
PrefOpen PrefFile::inspect(const std::string& path) {
    int rc = SQLITE_OK;
    // The first read of a garbage file fails here.
    const std::string check = scalarText(db_, "PRAGMA quick_check", rc);
    if (rc != SQLITE_OK) return fail(rc);
    if (check != "ok") {
        error_ = "quick_check: " + check;
        return PrefOpen::Damaged;
    }

    const std::vector<std::string> tables =
        column(db_, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'", rc);
    if (rc != SQLITE_OK) return fail(rc);
    const std::vector<DeclaredTable> declared = declaredTables();
    std::set<std::string> known{"prefs"}, unknown;
    std::vector<std::string> prefixes;
    for (const DeclaredTable& t : declared) {
        if (!t.name.empty() && t.name.back() == '*') prefixes.push_back(t.name.substr(0, t.name.size() - 1));
        else known.insert(t.name);
    }
    auto isKnown = [&](const std::string& t) {
        return known.count(t) > 0 ||
               std::any_of(prefixes.begin(), prefixes.end(), [&](const std::string& p) { return t.rfind(p, 0) == 0; });
    };
    bool hasPrefs = false;
    for (const std::string& t : tables) {
        if (t == "prefs") hasPrefs = true;
        if (!isKnown(t)) unknown.insert(t);
    }
    const std::string versionText = scalarText(db_, "PRAGMA user_version", rc);
    if (rc != SQLITE_OK) return fail(rc);
    const long version = std::strtol(versionText.c_str(), nullptr, 10);

    if (hasPrefs) {
        std::vector<std::string> columns = column(db_, "SELECT name FROM pragma_table_info('prefs')", rc);
        if (rc != SQLITE_OK) return fail(rc);
        const std::set<std::string> have(columns.begin(), columns.end());
        // A "prefs" table of another shape is some other program's file: set it aside untouched.
        if (!have.count("key") || !have.count("type") || !have.count("value")) {
            error_ = "unexpected table layout";
            return PrefOpen::Damaged;
        }
        std::string why;
        if (version > kSchemaVersion) why = "schema version " + std::to_string(version);
        else if (have.size() > 3) why = "more columns than this version knows";
        else if (!unknown.empty()) why = "a table this version does not know (" + *unknown.begin() + ")";
        if (!why.empty()) {
            error_ = why;
            return PrefOpen::Newer;
        }
    } else if (!unknown.empty()) {
        // Tables but none of ours: another program's database put in the store's place.
        error_ = "another program's database";
        return PrefOpen::Damaged;
    }

    // Only a file known to be ours is switched to WAL (that rewrites its header).
    const std::string mode = scalarText(db_, "PRAGMA journal_mode = WAL", rc);
    if (rc != SQLITE_OK) return fail(rc);
    if (mode != "wal") Log::info("prefs: WAL not available for " + path + ", using journal mode " + mode);

    // The schema is written only where it is missing, so opening a store that another
    // program is writing to needs no lock.
    if (!hasPrefs && (rc = exec(kCreatePrefs)) != SQLITE_OK) return fail(rc);
    if (version != kSchemaVersion &&
        (rc = exec(("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str())) != SQLITE_OK)
        return fail(rc);
    for (const DeclaredTable& t : declared) {
        if ((!t.name.empty() && t.name.back() == '*') || std::find(tables.begin(), tables.end(), t.name) != tables.end()) continue;
        if ((rc = exec(t.createSql.c_str())) != SQLITE_OK) return fail(rc);
    }
    return PrefOpen::Ok;
}

int PrefFile::exec(const char* sql) {
    if (!db_) return SQLITE_MISUSE;
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) keepError();
    return noRoom(db_, rc);
}

int PrefFile::lastCode() const { return db_ ? noRoom(db_, sqlite3_errcode(db_)) : SQLITE_MISUSE; }

void PrefFile::keepError() {
    if (!db_) return;
    error_ = sqlite3_errmsg(db_);
    if (const int e = sqlite3_system_errno(db_); e == ENOSPC) error_ += std::string(": ") + std::strerror(e);
}

bool PrefFile::hasPrefsTable() {
    int rc = SQLITE_OK;
    return db_ && scalarText(db_, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'prefs'", rc) == "1";
}

int PrefFile::makePrefsTable() { return exec(kCreatePrefs); }

bool PrefFile::loadAll(PrefValues& out, BadKeys& bad) { return db_ && readRows(db_, out, bad); }

int PrefFile::put(std::string_view key, const PrefValue* value) {
    if (!db_) return SQLITE_MISUSE;
    sqlite3_stmt* st = value ? setStmt_ : delStmt_;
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
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (rc != SQLITE_DONE) {
        keepError();
        return noRoom(db_, rc);
    }
    return SQLITE_OK;
}

void PrefFile::waitForLocks(bool wait) {
    if (db_) sqlite3_busy_timeout(db_, wait ? kLockWaitMs : 0);
}

void PrefFile::checkpoint() {
    if (db_) sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

std::string PrefFile::uri(const std::string& path) {
    static const char* hex = "0123456789abcdef";
    std::string out = path.rfind('/', 0) == 0 ? "file://" : "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

bool PrefFile::readOnly(const std::string& path, PrefValues& out, BadKeys& bad, std::string& how) {
    auto readWith = [&](const std::string& name, int flags) {
        sqlite3* ro = nullptr;
        PrefValues values;
        BadKeys badHere;
        bool ok = sqlite3_open_v2(name.c_str(), &ro, flags, nullptr) == SQLITE_OK && readRows(ro, values, badHere);
        sqlite3_close_v2(ro);
        if (ok) {
            out = std::move(values);
            bad = std::move(badHere);
        }
        return ok;
    };
    const SideFiles sideFiles(path);
    // A read-only connection reads the -wal when its index (-shm) exists or can be made.
    if (readWith(uri(path) + "?mode=ro", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI)) {
        how = "read-only";
        sideFiles.removeNew();
        return true;
    }
    // Otherwise a copy of the file and its -wal, somewhere that can be written.
    {
        ScratchDir scratch;
        const std::string copy = copyWithWal(path, scratch.path);
        if (!copy.empty() && readWith(copy, SQLITE_OPEN_READWRITE)) {
            how = "from a copy with its -wal";
            return true;
        }
    }
    // Last: the main file alone; whatever only the -wal holds is not seen.
    if (readWith(uri(path) + "?mode=ro&immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI)) {
        how = "without its -wal";
        return true;
    }
    return false;
}

bool PrefFile::readWith(const std::string& path, const std::function<bool(sqlite3*)>& work) {
    const SideFiles sideFiles(path);
    bool ok = false;
    for (const char* how : {"?mode=ro", "?mode=ro&immutable=1"}) {
        sqlite3* ro = nullptr;
        int rc = sqlite3_open_v2((uri(path) + how).c_str(), &ro, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        // The first read shows whether the -wal can be read (its index made) at all.
        if (rc == SQLITE_OK) scalarText(ro, "SELECT count(*) FROM sqlite_master", rc);
        if (rc == SQLITE_OK) ok = work(ro);
        sqlite3_close_v2(ro);
        if (rc == SQLITE_OK) break;
    }
    sideFiles.removeNew();
    return ok;
}

// The table is read in order as far as it goes; then every key that the key index still
// lists is fetched on its own, which reaches rows beyond a damaged page.
PrefValues PrefFile::salvage(const std::string& path) {
    PrefValues found;
    ScratchDir scratch;
    const std::string copy = copyWithWal(path, scratch.path);
    if (copy.empty()) return found;
    sqlite3* src = nullptr;
    if (sqlite3_open_v2(copy.c_str(), &src, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        // Lets SQLite read a file shorter than its header says instead of refusing it.
        sqlite3_exec(src, "PRAGMA writable_schema = ON", nullptr, nullptr, nullptr);
        BadKeys bad;
        readRows(src, found, bad);
        int rc = SQLITE_OK;
        const std::vector<std::string> keys =
            column(src, "SELECT key FROM prefs INDEXED BY sqlite_autoindex_prefs_1 ORDER BY key", rc);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(src, "SELECT type, value FROM prefs WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
            for (const std::string& key : keys) {
                if (key.empty() || found.count(key)) continue;
                sqlite3_reset(st);
                sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
                PrefValue value;
                if (sqlite3_step(st) == SQLITE_ROW && readValue(st, 0, value)) found.emplace(key, std::move(value));
            }
        }
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(src);
    return found;
}

}  // namespace engine
