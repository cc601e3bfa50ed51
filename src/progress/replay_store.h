#pragma once
// The kept replays: one row per finished race in a table of its own ("replays") in the
// store file, beside the preference rows, on the store's own connection (so a write joins
// an open PrefTransaction). Each row
// holds when, car, track, the time from GO to the line in milliseconds and the tape in its
// stored form. Bounded: the newest kKeep rows stay, and for every car and track the row
// with the best time. The table's schema version is in "replays_schema"; a table of
// another version or shape is renamed to "replays_set_aside" (one log line; an older one
// of that name goes) and a fresh one made, so a bad table never costs a preference value.
// Every write is one transaction (or joins the open PrefTransaction).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

class ReplayStore {
public:
    static constexpr int kSchemaVersion = 1;
    static constexpr int kKeep = 1000;

    // Every call works on the game's store (Prefs::store()); with a store in memory only
    // nothing is kept and nothing found. The table is made (or set aside and made again)
    // on first use.
    // Keeps one race; false (with a log line) when it could not be written.
    static bool add(std::int64_t when, int car, const std::string& track, int lineMs, const std::vector<std::uint8_t>& tape);
    struct Best {
        int lineMs = 0;
        std::vector<std::uint8_t> tape;
    };
    // The fastest kept race of this car on this track, best first, up to `limit` of them
    // (the caller takes the first one that still decodes).
    static std::vector<Best> best(int car, const std::string& track, int limit = 3);
    static int count();

    // Makes the store know the tables as the game's own (done when this file is linked; a
    // program that opens stores without the game's code calls it).
    static void declareTables();
    // Makes the table on this connection, setting aside one it cannot read; false when
    // there is no usable table.
    static bool prepare(sqlite3* db);
};
