#pragma once
// The game's store: the PrefStore opened by the engine at start-up, reached by static calls.
// Included by pref_store.h, so code that includes either has both.
#include <functional>
#include <string>
#include <string_view>

#include "engine/prefs/pref_store.h"

struct sqlite3;

namespace engine {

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
    static bool withDatabase(const std::function<bool(sqlite3* db)>& work);
    static PrefStore::Saving saving();
    // The open store's flushHeld and checkpoint; nothing when no store is open.
    static void flushHeld();
    static void checkpoint();

    static void open(const std::string& path);
    static void close();
    static PrefStore* store();
    // Default location: $DRAGRACE_STORE, else the platform's per-user data folder.
    static std::string defaultPath(const std::string& userDataFolder);
};

}  // namespace engine
