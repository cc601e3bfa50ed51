#pragma once
// PrefStore's inside, shared by its files: pref_store.cpp (values, groups, the game's own
// SQL) and pref_hold.cpp (what happens when the file will not take a write: another
// program's lock, a full disk, a table dropped under it). Nothing outside engine/prefs uses it.
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/prefs/pref_file.h"
#include "engine/prefs/pref_store.h"

struct sqlite3;

namespace engine {

// Codes after which a write waits in memory and is tried again: the lock, or the room.
bool isBusyCode(int rc);
bool isFullCode(int rc);
inline bool isHoldCode(int rc) { return isBusyCode(rc) || isFullCode(rc); }

struct PrefStore::Impl {
    PrefFile file;
    PrefValues values;                        // every value; reads come from here
    std::set<std::string, std::less<>> held;  // keys written in memory but not yet in the file
    // Writes of the game's own tables that wait with `held`, in the order they were made.
    std::vector<std::function<bool(sqlite3*)>> heldWork;
    Saving saving = Saving::No;
    bool warnedMemory = false;
    // Recursive: a PrefTransaction holds it from its start to its commit, and the sets made
    // under it take it again.
    mutable std::recursive_mutex mutex;
    int depth = 0;               // open PrefTransactions
    bool inTransaction = false;  // the open group's BEGIN reached the file
    unsigned group = 0;          // the open group's number, for the write observer
    // Writes of the open group, told to the observer as done once it has committed.
    struct Done {
        std::string key;
        PrefWrite::Kind kind;
        int intValue;
        std::string text;
    };
    std::vector<Done> groupWrites;
    // The open group's table writes, kept until it commits: held again if the commit cannot be made.
    std::vector<std::function<bool(sqlite3*)>> groupWork;
    // Told when the open group has ended (PrefStore::whenCommitted).
    std::vector<std::function<void(bool)>> afterGroup;

    // pref_hold.cpp
    void memoryOnly(const std::string& path, const std::string& why, Saving how);
    // The file cannot take the write now (`rc`: the lock, or a full disk): keep `key` for later.
    void holdBack(const std::string& path, std::string_view key, int rc);
    // The open group cannot reach the file: undo it there, and hold everything it wrote.
    void holdGroup(const std::string& path, int rc);
    void write(const std::string& path, std::string_view key, const PrefValue* value);
    bool flush(const std::string& path);
    // The prefs table is gone from the file (another program dropped it): made again and
    // every value held in memory written back into it. True when that worked.
    bool remakePrefs(const std::string& path);
    void load(const std::string& path, bool fromFile);
};

}  // namespace engine
