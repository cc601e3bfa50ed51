// What the store does when its file will not take a write: another program holds the lock
// or the disk is full (the writes wait in memory and go in one transaction when they can), the
// prefs table was dropped under it (made again, every value written back), or anything else
// (memory only for the rest of the session).
#include <sqlite3.h>

#include "engine/core/log.h"
#include "engine/prefs/pref_store_impl.h"

namespace engine {

bool isBusyCode(int rc) {
    rc &= 0xff;
    return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

bool isFullCode(int rc) { return (rc & 0xff) == SQLITE_FULL; }

void PrefStore::Impl::memoryOnly(const std::string& path, const std::string& why, Saving how) {
    if (!warnedMemory) Log::warning("prefs: cannot write " + path + " (" + why + "); values are kept in memory only");
    warnedMemory = true;
    saving = how;
    held.clear();
    heldWork.clear();
    inTransaction = false;
    file.close();  // an open transaction goes with it; `values` has what it wrote
}

void PrefStore::Impl::holdBack(const std::string& path, std::string_view key, int rc) {
    const Saving how = isFullCode(rc) ? Saving::DiskFull : Saving::Held;
    if (saving != how) {
        if (how == Saving::DiskFull)
            Log::warning("prefs: " + path + " cannot grow (" + file.error() +
                         "); progress is held in memory and written once there is room");
        else
            Log::warning("prefs: " + path + " is locked by another program; progress is held in memory and "
                         "written once the lock is gone");
    }
    saving = how;
    if (!key.empty()) held.emplace(key);
    file.waitForLocks(false);
}

void PrefStore::Impl::holdGroup(const std::string& path, int rc) {
    if (inTransaction) file.exec("ROLLBACK");
    inTransaction = false;
    holdBack(path, {}, rc);
    for (const Done& d : groupWrites) held.insert(d.key);
    for (auto& w : groupWork) heldWork.push_back(std::move(w));
    groupWork.clear();
}

void PrefStore::Impl::write(const std::string& path, std::string_view key, const PrefValue* value) {
    if (value)
        values.insert_or_assign(std::string(key), *value);
    else if (auto it = values.find(key); it != values.end())
        values.erase(it);
    if (saving == Saving::Held || saving == Saving::DiskFull) {
        held.emplace(key);
        return;
    }
    if (saving != Saving::Yes) return;
    int rc = file.put(key, value);
    if (rc == SQLITE_OK) return;
    if (!file.hasPrefsTable() && remakePrefs(path)) return;  // the value is among those written back
    if (isHoldCode(rc)) {
        if (inTransaction) holdGroup(path, rc);
        holdBack(path, key, rc);
    } else {
        memoryOnly(path, file.error(), Saving::No);
    }
}

bool PrefStore::Impl::remakePrefs(const std::string& path) {
    const bool own = !inTransaction;
    if (own && file.exec("BEGIN IMMEDIATE") != SQLITE_OK) return false;
    int rc = file.makePrefsTable();
    for (auto it = values.begin(); rc == SQLITE_OK && it != values.end(); ++it) rc = file.put(it->first, &it->second);
    if (own && rc == SQLITE_OK) rc = file.exec("COMMIT");
    if (rc != SQLITE_OK) {
        if (own) file.exec("ROLLBACK");
        return false;
    }
    Log::error("prefs: the prefs table of " + path + " was dropped by another program; made again with the " +
               std::to_string(values.size()) + " values held in memory");
    return true;
}

bool PrefStore::Impl::flush(const std::string& path) {
    if (saving != Saving::Held && saving != Saving::DiskFull) return saving == Saving::Yes;
    if (depth > 0) return false;  // the open group flushes at its end
    // A disk full when the store was opened: the file is opened once there is room.
    if (!file.isOpen() && file.open(path) != PrefOpen::Ok) return false;
    int rc = file.exec("BEGIN IMMEDIATE");
    if (isHoldCode(rc)) return false;
    if (rc == SQLITE_OK && !file.hasPrefsTable()) rc = file.makePrefsTable();
    for (const std::string& key : held) {
        auto it = values.find(key);
        if (rc == SQLITE_OK) rc = file.put(key, it == values.end() ? nullptr : &it->second);
    }
    // The game's own table writes, each in a savepoint: one that fails for a reason of its
    // own (not the lock, not the room) is dropped alone.
    std::size_t dropped = 0;
    for (std::size_t i = 0; rc == SQLITE_OK && i < heldWork.size(); ++i) {
        if ((rc = file.exec("SAVEPOINT held_work")) != SQLITE_OK) break;
        if (!heldWork[i](file.db())) {
            const int why = file.lastCode();
            file.keepError();
            file.exec("ROLLBACK TO held_work");
            if (isHoldCode(why)) rc = why;
            else ++dropped;
        }
        file.exec("RELEASE held_work");
    }
    if (rc == SQLITE_OK) rc = file.exec("COMMIT");
    if (rc != SQLITE_OK) {
        file.exec("ROLLBACK");
        if (isHoldCode(rc)) {
            holdBack(path, {}, rc);  // still no lock or no room: tried again later
            return false;
        }
        memoryOnly(path, file.error(), Saving::No);
        return false;
    }
    Log::info("prefs: " + path + " takes writes again; " + std::to_string(held.size()) + " held values and " +
              std::to_string(heldWork.size() - dropped) + " held table writes written");
    if (dropped) Log::error("prefs: " + std::to_string(dropped) + " held table writes could not be made and are lost");
    held.clear();
    heldWork.clear();
    saving = Saving::Yes;
    file.waitForLocks(true);
    return true;
}

void PrefStore::Impl::load(const std::string& path, bool fromFile) {
    BadKeys bad;
    std::string how = "read-only";
    bool ok = fromFile ? file.loadAll(values, bad) : PrefFile::readOnly(path, values, bad, how);
    if (!ok) return;
    if (how == "without its -wal")
        Log::warning("prefs: " + path + " was read without its -wal; later progress in it is not seen");
    if (!bad.empty()) {
        std::string names;
        for (const std::string& k : bad) names += (names.empty() ? "" : ", ") + k;
        Log::error("prefs: " + std::to_string(bad.size()) + " stored value(s) of an unexpected type or NULL in " +
                   path + " read as their defaults: " + names);
    }
}

}  // namespace engine
