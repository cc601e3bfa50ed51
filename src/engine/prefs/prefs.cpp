// The game's store: the one PrefStore the engine opens at start-up, behind static calls,
// and a memory-only stand-in before it is open and after it is closed.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>

#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"

namespace engine {

namespace fs = std::filesystem;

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
PrefStore::Saving Prefs::saving() { return store()->saving(); }

void Prefs::flushHeld() {
    std::lock_guard lock(prefs().mutex);
    if (prefs().store) prefs().store->flushHeld();
}

void Prefs::checkpoint() {
    std::lock_guard lock(prefs().mutex);
    if (prefs().store) prefs().store->checkpoint();
}

std::string Prefs::defaultPath(const std::string& userDataFolder) {
    if (const char* env = std::getenv("DRAGRACE_STORE"); env && *env) return env;
    if (userDataFolder.empty()) return "progress.db";
    fs::path p = fs::path(userDataFolder) / "progress.db";
    return p.string();
}

}  // namespace engine
