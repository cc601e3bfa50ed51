#pragma once
// Persistent key-value preference store on SQLite (WAL). Every set is committed before it
// returns, so a process killed right after a set loses nothing. String keys; integer and
// string values; every read names the value to return when the key is missing (or holds
// the other type, or a value this version cannot read: NULL, another type; said once in the
// log). Every value is also held in memory, read at open: reads never touch the file.
//
// When things go wrong (each case is in docs/reliability.md with the test that shows it):
// - A file that is not a usable database is moved aside (renamed with a unique timestamped
//   name, one log line) and a fresh store is made with the values that could still be read.
// - A file from a newer version (higher schema version, more columns, a table nobody here
//   declared) is never written: its values are read into memory and play goes on from there.
// - A file or folder that cannot be written (read-only, not a regular file, ...) gives a
//   store that keeps values in memory only, said once in the log; a read-only file is read
//   together with its -wal.
// - Another program holding the write lock for longer than 2 s, or a full disk: writes (the
//   game's own tables' too, through writeOrHold) are held in memory and written, all at once,
//   when the lock is gone or there is room (flushHeld, tried on every write and by the engine
//   every 30 frames). SQLite's own message is in the log line.
// - The prefs table dropped by another program while the game runs: made again, and every
//   value held in memory written back into it.
// saving() tells which of these holds, for the screen.
//
// Grouped writes. A logical change that writes several keys (a prize of eight colours, a
// TAKE that keeps an unreadable list aside first, the end of a race) is made under one
// PrefTransaction: every set and delete made on that store while the object lives, on any
// call path, goes into one SQLite transaction, committed and fsynced (synchronous = FULL)
// when the outermost transaction ends. A process killed before that holds none of the
// group's writes; killed after, all of them. Transactions nest: an inner one joins the outer
// one and commits nothing itself. Reads inside the group see its own writes. While a
// transaction is open it holds the store's lock, so other threads wait for its end.
//
//     {
//         engine::PrefTransaction group;          // the game's store (Prefs)
//         engine::Prefs::setInt("RACES_WON", n);
//         prizes.rewardPlayer();                   // several sets, same transaction
//         engine::Prefs::store()->withDatabase([&](sqlite3* db) {
//             return sqlite3_exec(db, "INSERT INTO runs ...", nullptr, nullptr, nullptr) == SQLITE_OK;
//         });
//     }                                            // committed and on disk here
//
// Tables of the game's own beside the preferences (same file, same transactions): declare
// them with PrefStore::declareTable before the store is opened, so the store knows them as
// its own; the game's tables go through progress/sql_table.h, which builds on writeOrHold and
// readDatabase.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;

namespace engine {

// One write of a store, as told to the write observer: once when it starts and once when it
// is done (committed, for a persistent store).
struct PrefWrite {
    enum class Kind { Int, String, Delete };
    enum class Stage { Starting, Done };
    std::string_view key;
    Kind kind = Kind::Int;
    int intValue = 0;
    std::string_view text;
    Stage stage = Stage::Done;
    bool persistent = false;  // the store writes to its file (false: kept in memory only)
    // Non-zero for a write made under a PrefTransaction: the same number for every write of
    // that group. A group's Done notices all come once its transaction has committed.
    unsigned group = 0;
};

class PrefStore {
public:
    explicit PrefStore(const std::string& path);
    ~PrefStore();
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    int getInt(std::string_view key, int defaultValue = 0) const;
    void setInt(std::string_view key, int value);
    std::string getString(std::string_view key, std::string_view defaultValue = "") const;
    // The same read into `out`, reusing its buffer (no allocation once it is big enough, for
    // values read on every frame). False, with `out` empty, when no text is under the key.
    bool readString(std::string_view key, std::string& out) const;
    void setString(std::string_view key, std::string_view value);
    bool hasKey(std::string_view key) const;
    void deleteKey(std::string_view key);

    const std::string& path() const { return path_; }
    bool persistent() const;  // true while writes go to the file (saving() == Yes)
    enum class Saving {
        Yes,           // every write reaches the file
        Held,          // another program holds the lock: writes wait in memory
        DiskFull,      // the disk is full: writes wait in memory until there is room
        ReadOnly,      // the file or its folder cannot be written: memory only
        NewerVersion,  // a newer version's file, kept untouched: memory only
        No,            // no file (none given, not a regular file, a damaged one kept): memory only
    };
    Saving saving() const;
    // Writes what a lock held back, if the lock is gone (never waits for it). True when
    // nothing is held any more.
    bool flushHeld();
    // Copies what the -wal holds into the main file, as far as readers allow; the engine
    // calls it at clean points (scene changes), so the main file alone has the progress.
    void checkpoint();
    // Path the damaged file was moved to when the store was opened, or empty.
    const std::string& setAsidePath() const { return setAside_; }

    // Runs `work` on the store's SQLite connection, inside the open PrefTransaction (or in a
    // transaction of its own when none is open), within a savepoint: when `work` returns
    // false its changes are undone and the group's other writes stand. True when `work` ran
    // and returned true (its changes commit with the group). False, without calling `work`,
    // when the store is not writing to its file (memory only): the caller keeps its data.
    bool withDatabase(const std::function<bool(sqlite3* db)>& work);
    // The same for a write that must not be lost to a lock or a full disk: when the file
    // cannot take it now, `work` is kept (it must own what it writes: it may run later, once)
    // and run, in order with the held values, in the transaction that flushes them.
    enum class TableWrite { Done, Held, Failed };
    TableWrite writeOrHold(std::function<bool(sqlite3* db)> work);
    // Runs `work` to read the file, outside any write transaction (inside the open
    // PrefTransaction, when there is one, so it sees the group's writes): on the store's own
    // connection, or on a read-only one for a read-only or newer version's file. False when
    // there is no file to read or `work` returned false.
    bool readDatabase(const std::function<bool(sqlite3* db)>& work);
    // Calls `done` once the open PrefTransaction has ended (at once when none is open), with
    // whether its writes reached the file; for observers that must not report too early.
    void whenCommitted(std::function<void(bool persisted)> done);
    // A number of its own for each store made in this process (never reused), so a cache of
    // what the file holds knows when it belongs to another store.
    std::uint64_t serial() const;

    // A table of the game's own in the store file: `createSql` (CREATE TABLE IF NOT EXISTS
    // ...) runs when a store is opened, before anything else is written. Declare it before
    // opening; a store opened earlier does not know the table. Same name again: replaced.
    static void declareTable(std::string_view name, std::string_view createSql);

    // What `path` is when it exists and is not a regular file ("a FIFO", "a folder", ...),
    // else empty. Such a path is never opened: a FIFO would block the open for ever.
    static std::string notAStoreFile(const std::string& path);

    // One integer of the file at `path`, read without opening it as a store (nothing is
    // created, set aside or written, nothing logged); `defaultValue` when it cannot be read.
    // For what must be known before the game's store is opened, such as the window's setup.
    static int peekInt(const std::string& path, std::string_view key, int defaultValue);

    // Told of every set or delete of any store, on the writing thread, before the write and
    // again once it is committed (just before the call returns); empty to stop. For tests
    // that check what survives a crash: whatever was seen done must be there after a restart.
    static void setWriteObserver(std::function<void(const PrefWrite&)> observer);

private:
    friend class PrefTransaction;
    void change(PrefWrite w);
    void beginGroup();
    void endGroup();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string path_;
    std::string setAside_;
    std::uint64_t serial_ = 0;
};

// One logical change: the writes made on the store while this object lives commit together
// when it ends (see the top of this file).
class PrefTransaction {
public:
    PrefTransaction();  // on the game's store, Prefs::store()
    explicit PrefTransaction(PrefStore& store);
    ~PrefTransaction();
    PrefTransaction(const PrefTransaction&) = delete;
    PrefTransaction& operator=(const PrefTransaction&) = delete;

private:
    PrefStore& store_;
};

}  // namespace engine

// The game's store, Prefs, is declared beside (most code reaches the store through it).
#include "engine/prefs/prefs.h"
