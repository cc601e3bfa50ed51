#pragma once
// The game's own tables in the store file, beside the preference rows, on the store's
// connection (a write joins an open PrefTransaction). A module that keeps data of its own
// describes its tables once, as a TableSet, and reads and writes only through it:
//
//   const TableSet kOutbox{"outbox", 1,
//       {{"outbox", "(id INTEGER PRIMARY KEY, at INTEGER, body BLOB NOT NULL)", {{"outbox_by_at", "(at)"}}}}};
//   // at namespace scope of the module's file, so every program linking it knows the names:
//   const bool kDeclared = (kOutbox.declare(), true);
//   kOutbox.write([body](sqlite3* db) {          // owns what it writes: it may run later
//       sql::Statement ins(db, "INSERT INTO outbox (body) VALUES (?1)");
//       ins.bindBlob(1, body);
//       return ins.done();
//   });
//   kOutbox.read([&](sqlite3* db) { sql::Statement st(db, "SELECT ..."); while (st.row()) ...; return st.ok(); });
//
// One policy for every set of tables:
// - Made by the set's first write, inside that write's transaction; never by a read nor by
//   opening the store, so a store that never saw such a write stays byte for byte as it was
//   (a flipped bit in tables made at open would make the whole file unreadable).
// - Each set's schema version is a row of "table_versions", the one version record of the
//   game's own tables. A set recorded with a higher version than the code's is a newer game's:
//   never written (said once per opened store), read as far as its columns still allow.
// - A table of another shape, or anything that is not a table (a view, an index) under one of
//   the set's names, is set aside by the next write as <name>_set_aside (then _set_aside_2,
//   ...: an older set-aside copy is never dropped), one log line, and made afresh.
// - What the file holds is looked at once per opened store, not on every call.
// - A write that meets another program's lock or a full disk is held in memory and made when
//   the store flushes (PrefStore::writeOrHold).
// - Reads run outside any write transaction (no commit for a read); a read-only or newer
//   version's store is read through a read-only connection.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace sql {

// A prepared statement that finalizes itself. Failed preparation: ok() false, every step fails.
class Statement {
public:
    Statement(sqlite3* db, const std::string& text);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool ok() const { return ok_; }
    sqlite3_stmt* get() const { return st_; }
    bool row();   // the next row; false at the end or on an error
    bool done();  // ran to its end
    void bind(int i, std::int64_t v);
    void bind(int i, std::string_view v);
    void bindBlob(int i, const std::vector<std::uint8_t>& v);
    // A figure, or NULL for NaN (a figure not reached).
    void bindFigure(int i, double v);
    double figure(int i) const;  // a number, or NaN for NULL or anything else
    std::int64_t integer(int i) const;
    std::string text(int i) const;
    std::vector<std::uint8_t> blob(int i) const;

private:
    sqlite3_stmt* st_ = nullptr;
    bool ok_ = false;
};

bool exec(sqlite3* db, const std::string& text);

}  // namespace sql

// An index of a table: its name and its columns, "(car, track)".
struct SqlIndex {
    std::string name, columns;
};

// One table of a set: its name, its columns as CREATE TABLE takes them (with the
// parentheses), and the indexes made with it.
struct SqlTable {
    std::string name;
    std::string columns;
    std::vector<SqlIndex> indexes;
};

class TableSet {
public:
    // `legacyVersion`: a query giving the version as an earlier build of the game kept it,
    // read when the common record has no row for the set (it then gets one at the next write).
    TableSet(std::string name, int version, std::vector<SqlTable> tables, std::string legacyVersion = {});
    TableSet(const TableSet&) = delete;
    TableSet& operator=(const TableSet&) = delete;

    // Makes the store know the tables (and their set-aside copies) as the game's own; to be
    // done before the store opens (a static of the module's file).
    void declare() const;

    enum class Written { Done, Held, NotWritten };
    // Runs `work` on the game's store once the tables are this version's (made or set aside
    // first). Held: the lock or the disk keeps it for now; it is made later. NotWritten: a
    // newer game's tables, a store in memory only, or `work` failed (its changes undone).
    Written write(std::function<bool(sqlite3*)> work) const;
    // Runs `work` on the store's file when the tables are there (this version's or a newer
    // one's); false when they are not, or there is no file, or `work` returned false.
    bool read(const std::function<bool(sqlite3*)>& work) const;

    const std::string& name() const { return name_; }

private:
    enum class State { Unknown, Absent, Ready, Newer, Misfit };
    State look(sqlite3* db, std::uint64_t serial) const;  // once per opened store
    bool prepareForWrite(sqlite3* db, std::uint64_t serial) const;
    bool make(sqlite3* db) const;

    std::string name_;
    int version_;
    std::vector<SqlTable> tables_;
    std::string legacyVersion_;
    // What look() found, for the store of `serial_`; guarded by the store's own lock (every
    // use is inside one of its calls) and by mutex_ for stores on other threads.
    mutable std::recursive_mutex mutex_;
    mutable std::uint64_t serial_ = 0;
    mutable State state_ = State::Unknown;
    mutable bool recorded_ = false;  // the common record has the set's row
    mutable bool toldNewer_ = false;
};
