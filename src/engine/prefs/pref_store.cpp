/*
 * Serves integer and text values from a map in memory and carries changes through to a SQLite
 * file. Opening the file picks a saving state, which decides whether later writes go to the file,
 * wait in memory or simply stay there. A set or delete updates the map first and then the file.
 * Groups share one transaction, and observers and callbacks hear the outcome once it has ended.
 * The store's mutex guards this state and stays locked for a whole group, so other threads wait
 * until the group is over.
 */
#include "engine/prefs/pref_store.h"

#include <sqlite3.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>
#include <vector>

#include "engine/core/log.h"
#include "engine/prefs/pref_store_impl.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

std::string timestampSuffix() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// One observer serves all stores in the process, and it is called with the writing store's mutex
// held.
std::function<void(const PrefWrite&)>& writeObserver() {
    static std::function<void(const PrefWrite&)> observer;
    return observer;
}

std::mutex& declaredMutex() {
    static std::mutex m;
    return m;
}
std::vector<DeclaredTable>& declared() {
    static std::vector<DeclaredTable> tables;
    return tables;
}

const char* kindName(fs::file_type t) {
    switch (t) {
        case fs::file_type::directory: return "a folder";
        case fs::file_type::fifo: return "a FIFO";
        case fs::file_type::socket: return "a socket";
        case fs::file_type::block: return "a block device";
        case fs::file_type::character: return "a character device";
        default: return "not a regular file";
    }
}

// `base`, or base-2, base-3, ...: the first name under which nothing lies yet.
std::string uniqueBackupName(const std::string& base) {
    std::error_code ec;
    std::string name = base;
    // The -wal name must be free too, because the damaged file's log is moved along with it. With
    // base and base-2 taken, the result is base-3.
    for (int n = 2; fs::exists(name, ec) || fs::exists(name + "-wal", ec); ++n) name = base + "-" + std::to_string(n);
    return name;
}

}  // namespace

// Returns a copy, so inspect can walk the list without holding the lock while it runs SQL.
std::vector<DeclaredTable> declaredTables() {
    std::lock_guard lock(declaredMutex());
    return declared();
}

PrefStore::PrefStore(const std::string& path) : impl_(std::make_unique<Impl>()), path_(path) {
    static std::atomic<std::uint64_t> stores{0};
    // Serials start at 1 and are not reused within the process, unlike a store's address.
    serial_ = ++stores;
    if (path.empty()) return;  // memory only, by request
    Impl& m = *impl_;

    std::error_code ec;
    // Checked before anything below can open the path or rename it as a damaged store.
    if (const std::string what = notAStoreFile(path); !what.empty()) {
        m.memoryOnly(path, "it is " + what + ", not a store file", Saving::No);
        return;
    }
    fs::path parent = fs::path(path).parent_path();
    // A failure here is not reported on its own: the open below then fails, and values stay in
    // memory.
    if (!parent.empty() && !fs::exists(parent, ec)) fs::create_directories(parent, ec);

    // SQLite takes an empty file for a new store without a word; it held nothing to keep (a
    // copy cut short, or a crash before the first write), but the player should hear of it.
    if (fs::is_regular_file(path, ec) && fs::file_size(path, ec) == 0 && !ec)
        Log::warning("prefs: store " + path + " was an empty file; starting a fresh store");

    PrefOpen result = m.file.open(path);
    if (result == PrefOpen::Damaged) {
        const std::string why = m.file.error();
        // Needs an unused name, since a rename would replace a file already lying there.
        const std::string aside = uniqueBackupName(path + ".damaged-" + timestampSuffix());
        fs::rename(path, aside, ec);
        if (ec) {
            // Never overwrite what could not be moved: keep it, and keep values in memory.
            Log::error("prefs: store " + path + " is damaged (" + why + ") and could not be moved aside (" +
                       ec.message() + "); values are kept in memory only");
            m.warnedMemory = true;
            return;
        }
        // The old write-ahead log belongs to the damaged file; a fresh file must not replay it.
        std::error_code ignore;
        // The log keeps the pairing of names, file plus -wal, because salvage looks for it there.
        // The -shm is only an index that SQLite rebuilds from the log.
        if (fs::exists(path + "-wal", ignore)) fs::rename(path + "-wal", aside + "-wal", ignore);
        fs::remove(path + "-shm", ignore);
        setAside_ = aside;
        const PrefValues found = PrefFile::salvage(aside);
        result = m.file.open(path);
        int recovered = 0;
        if (result == PrefOpen::Ok && !found.empty()) {
            // Has to come before the group: beginGroup starts a transaction, and write reaches the
            // file, only in this state.
            m.saving = Saving::Yes;
            PrefTransaction group(*this);
            // Goes straight to write rather than change, so the observer is not told of recovered
            // values.
            for (const auto& [key, value] : found) m.write(path, key, &value);
            recovered = static_cast<int>(found.size());
        }
        Log::error("prefs: store " + path + " is damaged (" + why + "); moved to " + aside +
                   ", starting a fresh store with the " + std::to_string(recovered) + " values still readable");
    }
    switch (result) {
        case PrefOpen::Ok:
            m.saving = Saving::Yes;
            m.load(path, true);
            return;
        case PrefOpen::Newer:
            m.load(path, false);
            Log::error("prefs: " + path + " was written by a newer version of the game (" + m.file.error() +
                       "); it is kept untouched and progress is not saved");
            // The error above has told the player already; this keeps memoryOnly from warning a
            // second time.
            m.warnedMemory = true;
            m.saving = Saving::NewerVersion;
            return;
        case PrefOpen::Full:
            // Played from memory until there is room: the next flush opens it again.
            m.load(path, false);
            m.holdBack(path, {}, SQLITE_FULL);
            return;
        case PrefOpen::Busy:
            // Values are loaded first so the game still sees its progress where the file can be
            // read; memoryOnly leaves them in place.
            m.load(path, false);
            m.memoryOnly(path, "another program keeps it locked: " + m.file.error(), Saving::No);
            return;
        default: {
            const std::string why = m.file.error();
            m.load(path, false);
            m.memoryOnly(path, why, Saving::ReadOnly);
            return;
        }
    }
}

PrefStore::~PrefStore() {
    // A last try for held writes. If the lock or the lack of room persists, they are lost with the
    // store.
    if (impl_) flushHeld();
}

bool PrefStore::persistent() const { return saving() == Saving::Yes; }

PrefStore::Saving PrefStore::saving() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->saving;
}

bool PrefStore::flushHeld() {
    std::lock_guard lock(impl_->mutex);
    return impl_->flush(path_);
}

void PrefStore::checkpoint() {
    std::lock_guard lock(impl_->mutex);
    // Skipped inside a group, as SQLite refuses a checkpoint on a connection with an open
    // transaction.
    if (impl_->saving == Saving::Yes && impl_->depth == 0) impl_->file.checkpoint();
}

int PrefStore::getInt(std::string_view key, int defaultValue) const {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return defaultValue;
    const int* i = std::get_if<int>(&it->second);
    // A key stored as text counts as absent here, although hasKey reports it.
    return i ? *i : defaultValue;
}

std::string PrefStore::getString(std::string_view key, std::string_view defaultValue) const {
    std::string result;
    if (!readString(key, result)) result.assign(defaultValue);
    return result;
}

bool PrefStore::readString(std::string_view key, std::string& out) const {
    std::lock_guard lock(impl_->mutex);
    // Cleared before the lookup, so `out` is empty on failure, and `key` must not be a view into
    // `out`.
    out.clear();
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return false;
    const std::string* s = std::get_if<std::string>(&it->second);
    if (s) out.assign(*s);
    return s != nullptr;
}

bool PrefStore::hasKey(std::string_view key) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->values.find(key) != impl_->values.end();
}

void PrefStore::setWriteObserver(std::function<void(const PrefWrite&)> observer) {
    // Takes no lock, so set the observer while no thread is writing.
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
    Impl& m = *impl_;
    w.stage = PrefWrite::Stage::Starting;
    // Only the state before the write; the Done call carries the state after it.
    w.persistent = m.saving == Saving::Yes;
    w.group = m.depth > 0 ? m.group : 0;
    if (writeObserver()) writeObserver()(w);
    if (w.kind == PrefWrite::Kind::Delete) {
        m.write(path_, w.key, nullptr);
    } else {
        const PrefValue v = w.kind == PrefWrite::Kind::Int ? PrefValue(w.intValue) : PrefValue(std::string(w.text));
        m.write(path_, w.key, &v);
    }
    if (m.depth > 0) {
        // Copied, because the caller's views may be gone by the time the group ends. holdGroup
        // also takes the keys to hold from this list.
        m.groupWrites.push_back({std::string(w.key), w.kind, w.intValue, std::string(w.text)});
        return;
    }
    m.flush(path_);  // a lock that has gone: what it held goes with this write
    w.stage = PrefWrite::Stage::Done;
    w.persistent = m.saving == Saving::Yes;
    if (writeObserver()) writeObserver()(w);
}

void PrefStore::beginGroup() {
    // Nested groups and the setters lock again on the same thread, so the mutex has to be
    // recursive.
    impl_->mutex.lock();  // held until the matching endGroup
    Impl& m = *impl_;
    // An inner group joins the outer one: with depth going 1, 2, 1, 0, only the first step begins
    // a transaction and only the last commits it.
    if (m.depth++ > 0) return;
    static std::atomic<unsigned> groups{0};
    // Numbers start at 1, leaving 0 to mean a write outside any group.
    m.group = ++groups;
    if (m.saving != Saving::Yes) return;
    // IMMEDIATE takes the write lock now, so another program's lock shows up here instead of
    // halfway through the group.
    const int rc = m.file.exec("BEGIN IMMEDIATE");
    if (rc == SQLITE_OK)
        m.inTransaction = true;
    else if (isHoldCode(rc))
        m.holdBack(path_, {}, rc);
    else
        m.memoryOnly(path_, m.file.error(), Saving::No);
}

void PrefStore::endGroup() {
    Impl& m = *impl_;
    if (--m.depth == 0) {
        if (m.inTransaction) {
            const int rc = m.file.exec("COMMIT");
            if (rc != SQLITE_OK) {
                // Nothing of the group is in the file: all of it waits for the lock or the room,
                // or stays in memory.
                if (isHoldCode(rc)) {
                    // Needs groupWrites and groupWork still filled, which is why both are emptied
                    // only further down.
                    m.holdGroup(path_, rc);
                } else {
                    // exec changes error() only when it fails, so after a successful rollback the
                    // next line still reports why the commit failed.
                    m.file.exec("ROLLBACK");
                    m.memoryOnly(path_, m.file.error(), Saving::No);
                }
            }
            m.inTransaction = false;
        }
        m.groupWork.clear();
        // Runs with depth already 0, since flush refuses to work inside a group. A group held back
        // just above gets another try here, before anyone is told the outcome.
        m.flush(path_);
        // Moved out first, so a group opened by a callback starts with an empty list.
        std::vector<Impl::Done> done = std::move(m.groupWrites);
        m.groupWrites.clear();
        for (const Impl::Done& d : done) {
            PrefWrite w{d.key, d.kind, d.intValue, d.text, PrefWrite::Stage::Done, m.saving == Saving::Yes, m.group};
            if (writeObserver()) writeObserver()(w);
        }
        std::vector<std::function<void(bool)>> after = std::move(m.afterGroup);
        m.afterGroup.clear();
        for (const auto& f : after) f(m.saving == Saving::Yes);
        m.group = 0;
    }
    impl_->mutex.unlock();
}

// Runs `work` inside the current group, or one of its own, and does not run it at all while writes
// are held or memory only. True means the work succeeded within the transaction; the commit
// follows when the outermost group ends.
bool PrefStore::withDatabase(const std::function<bool(sqlite3* db)>& work) {
    PrefTransaction group(*this);
    Impl& m = *impl_;
    if (m.saving != Saving::Yes || !m.inTransaction) return false;
    if (m.file.exec("SAVEPOINT extra_work") != SQLITE_OK) return false;
    const bool ok = work(m.file.db());
    // Read before the rollback, which would replace the connection's last error code.
    const int rc = ok ? SQLITE_OK : m.file.lastCode();
    if (!ok) m.file.keepError();
    if (!ok) m.file.exec("ROLLBACK TO extra_work");
    // ROLLBACK TO undoes the work but leaves the savepoint open, so it is released in either case.
    m.file.exec("RELEASE extra_work");
    if (isFullCode(rc)) m.holdGroup(path_, rc);  // the group's other writes wait for room
    return ok;
}

// Like withDatabase, but work that meets a lock or a full disk is kept and run again by flush. It
// may therefore run more than once and after this call has returned, so whatever it captures must
// live that long.
PrefStore::TableWrite PrefStore::writeOrHold(std::function<bool(sqlite3* db)> work) {
    PrefTransaction group(*this);
    Impl& m = *impl_;
    if (m.saving == Saving::Held || m.saving == Saving::DiskFull) {
        m.heldWork.push_back(std::move(work));
        return TableWrite::Held;
    }
    if (m.saving != Saving::Yes || !m.inTransaction || m.file.exec("SAVEPOINT extra_work") != SQLITE_OK)
        return TableWrite::Failed;
    const bool ok = work(m.file.db());
    const int rc = ok ? SQLITE_OK : m.file.lastCode();
    if (!ok) m.file.keepError();
    if (!ok) m.file.exec("ROLLBACK TO extra_work");
    m.file.exec("RELEASE extra_work");
    // Queued before the result is examined, because holdGroup moves the whole queue, this work
    // included, to heldWork.
    m.groupWork.push_back(std::move(work));  // held again if the group's commit cannot be made
    if (ok) return TableWrite::Done;
    if (isHoldCode(rc)) {
        m.holdGroup(path_, rc);
        return TableWrite::Held;
    }
    // The work failed for a reason of its own, so it must not be retried with the group.
    m.groupWork.pop_back();
    return TableWrite::Failed;
}

bool PrefStore::readDatabase(const std::function<bool(sqlite3* db)>& work) {
    std::lock_guard lock(impl_->mutex);
    Impl& m = *impl_;
    if (m.file.isOpen()) return work(m.file.db());  // inside the open group, when there is one
    // These states can have a file that is closed yet readable, so a temporary read-only
    // connection serves. Values held only in memory are not seen through it.
    if (m.saving == Saving::ReadOnly || m.saving == Saving::NewerVersion || m.saving == Saving::DiskFull)
        return PrefFile::readWith(path_, work);
    return false;
}

std::uint64_t PrefStore::serial() const { return serial_; }

void PrefStore::whenCommitted(std::function<void(bool)> done) {
    std::lock_guard lock(impl_->mutex);
    // Inside a group the callback waits for endGroup; outside one it runs at once with the current
    // state. Both happen under the mutex.
    if (impl_->depth > 0) impl_->afterGroup.push_back(std::move(done));
    else done(impl_->saving == Saving::Yes);
}

std::string PrefStore::notAStoreFile(const std::string& path) {
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    // A missing path passes, as a store can be created there. Links are followed, so a link to a
    // regular file passes too.
    if (ec || !fs::exists(st) || fs::is_regular_file(st)) return {};
    return kindName(st.type());
}

// Declare tables before opening a store: inspect reads the list then, creates what is missing, and
// reports a prefs file holding an undeclared table as Newer. Declaring a name again replaces its
// SQL.
void PrefStore::declareTable(std::string_view name, std::string_view createSql) {
    std::lock_guard lock(declaredMutex());
    auto& tables = declared();
    std::erase_if(tables, [&](const DeclaredTable& t) { return t.name == name; });
    tables.push_back({std::string(name), std::string(createSql)});
}

// Prefs::store() must not be null here, as it is dereferenced at once.
PrefTransaction::PrefTransaction() : PrefTransaction(*Prefs::store()) {}
PrefTransaction::PrefTransaction(PrefStore& store) : store_(store) { store_.beginGroup(); }
// Also runs when an exception leaves the scope, and then still commits what the group wrote; there
// is no way to abandon a group.
PrefTransaction::~PrefTransaction() { store_.endGroup(); }

// Looks up one integer without constructing a store, so nothing is created, moved aside or
// migrated. A missing file, an unreadable one, an absent key and a text value all give the
// default.
int PrefStore::peekInt(const std::string& path, std::string_view key, int defaultValue) {
    if (path.empty() || !notAStoreFile(path).empty()) return defaultValue;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return defaultValue;
    PrefValues values;
    BadKeys bad;
    std::string how;
    if (!PrefFile::readOnly(path, values, bad, how)) return defaultValue;
    const auto it = values.find(key);
    if (it == values.end()) return defaultValue;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : defaultValue;
}

}  // namespace engine
