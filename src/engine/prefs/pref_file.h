#pragma once
// The preference store's SQLite file: opening and inspecting it, reading every value, the
// writes, checkpoints, and the ways of reading a file that cannot be written (read-only, a
// newer version's) or that is damaged (salvage). PrefStore keeps every value in memory and
// uses this class to keep the file in step; nothing outside engine/prefs uses it.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

using PrefValue = std::variant<int, std::string>;
using PrefValues = std::map<std::string, PrefValue, std::less<>>;

// How opening a file went.
enum class PrefOpen {
    Ok,          // ours, usable, schema in place
    Damaged,     // not a usable database, or another program's: to be set aside
    Unwritable,  // cannot be written (folder or file read-only, no space, ...)
    Busy,        // another program holds a lock that keeps even reading out
    Full,        // the disk is full: readable, to be opened again once there is room
    Newer,       // written by a newer version of the game: never written by this one
};

// Values that could not be read as stored (NULL, unexpected type): their keys.
using BadKeys = std::vector<std::string>;

class PrefFile {
public:
    PrefFile() = default;
    ~PrefFile();
    PrefFile(const PrefFile&) = delete;
    PrefFile& operator=(const PrefFile&) = delete;

    // Opens `path` for reading and writing and checks it is ours; makes the schema (and the
    // declared tables) when needed. Anything but Ok leaves the file closed and as it was.
    PrefOpen open(const std::string& path);
    void close();
    bool isOpen() const { return db_ != nullptr; }
    sqlite3* db() const { return db_; }
    const std::string& error() const { return error_; }
    // Keeps SQLite's message for the last failed call on the connection as error().
    void keepError();

    // Every value of the open file.
    bool loadAll(PrefValues& out, BadKeys& bad);
    // The write of one key (value null: delete); returns the SQLite result code.
    int put(std::string_view key, const PrefValue* value);
    // Runs SQL on the open file; on failure error() has SQLite's own message. A write the
    // disk had no room for comes back as SQLITE_FULL, whatever part of the file it was.
    int exec(const char* sql);
    // The code of the last failed call on the connection, told apart the same way.
    int lastCode() const;
    // Whether the prefs table is there (another program can drop it), and making it again.
    bool hasPrefsTable();
    int makePrefsTable();
    // How long a write waits for another program's lock: the usual 2 s, or not at all
    // (retries of writes held back by a lock, made while the game runs).
    void waitForLocks(bool wait);
    // Copies what the write-ahead log holds into the main file, as far as readers allow.
    void checkpoint();

    // Reads every value of a file that is not to be written: read-only, in use by another
    // program, or from a newer version. Reads its -wal too: through a read-only connection,
    // or else from a scratch copy of the file and its -wal. `how` says which way worked.
    static bool readOnly(const std::string& path, PrefValues& out, BadKeys& bad, std::string& how);
    // Runs `work` on a read-only connection to `path`, reading its -wal when it can (else the
    // main file alone); empty side files made by reading are removed again. False when the
    // file could not be read or `work` returned false.
    static bool readWith(const std::string& path, const std::function<bool(sqlite3*)>& work);
    // Every value still readable from a damaged file (read from a scratch copy, so the file
    // stays byte for byte as found).
    static PrefValues salvage(const std::string& path);
    // The file name as a SQLite URI ("file:" and the path, percent-escaped).
    static std::string uri(const std::string& path);

private:
    PrefOpen fail(int rc);
    PrefOpen inspect(const std::string& path);
    sqlite3* db_ = nullptr;
    sqlite3_stmt* setStmt_ = nullptr;
    sqlite3_stmt* delStmt_ = nullptr;
    std::string error_;
};

// The tables declared with PrefStore::declareTable: name and CREATE statement. A name ending
// in '*' stands for every table whose name starts with what comes before it.
struct DeclaredTable {
    std::string name, createSql;
};
std::vector<DeclaredTable> declaredTables();

}  // namespace engine
