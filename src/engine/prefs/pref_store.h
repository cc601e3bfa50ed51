#pragma once
// Persistent key-value preference store on SQLite (WAL). Every set is committed before it
// returns, so a process killed right after a set loses nothing. String keys; integer and
// string values; every read names the value to return when the key is missing (or holds
// the other type). A file that is not a usable database is moved aside (renamed with a
// timestamp, one log line) and a fresh store is made. A folder that cannot be written gives
// a store that keeps values in memory only, said once in the log.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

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
    bool persistent() const;  // false when values only live in memory
    // Path the damaged file was moved to when the store was opened, or empty.
    const std::string& setAsidePath() const { return setAside_; }

    // Told of every set or delete of any store, on the writing thread, before the write and
    // again once it is committed (just before the call returns); empty to stop. For tests
    // that check what survives a crash: whatever was seen done must be there after a restart.
    static void setWriteObserver(std::function<void(const PrefWrite&)> observer);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string path_;
    std::string setAside_;
};

// The game's store (opened by the engine at start-up). Game code reads and writes through it.
class Prefs {
public:
    static int getInt(std::string_view key, int defaultValue = 0);
    static void setInt(std::string_view key, int value);
    static std::string getString(std::string_view key, std::string_view defaultValue = "");
    static bool readString(std::string_view key, std::string& out);
    static void setString(std::string_view key, std::string_view value);
    static bool hasKey(std::string_view key);
    static void deleteKey(std::string_view key);

    static void open(const std::string& path);
    static void close();
    static PrefStore* store();
    // Default location: $DRAGRACE_STORE, else the platform's per-user data folder.
    static std::string defaultPath(const std::string& userDataFolder);
};

}  // namespace engine
