#pragma once
// The kept replays: one row per finished race in a table of its own ("replays") in the
// store file, beside the preference rows, through progress/sql_table.h (a write joins an
// open PrefTransaction, so a race's run and replay commit together). Each row holds when,
// car, track, the time from GO to the line in milliseconds and the tape in its stored form.
// Bounded: the newest kKeep rows stay, and for every car and track the row with the best
// time; a tape longer than kMaxTapeBytes is never read. The schema version is the "replays"
// row of the game's table record ("replays_schema" in earlier builds); a table of another
// shape or kind is set aside and made afresh, a newer game's is read but never written.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>


class ReplayStore {
public:
    static constexpr int kSchemaVersion = 1;
    static constexpr int kKeep = 1000;
    // No tape the decoder takes is longer (its payload bound plus header and checksum).
    static constexpr std::size_t kMaxTapeBytes = (1u << 20) + 64;

    // Every call works on the game's store (Prefs::store()); with a store in memory only
    // nothing is kept (what its file held is still found). The table is made (or set aside
    // and made again) by the first kept race.
    // Keeps one race (or holds it while a lock or a full disk keeps it out); false (with a
    // log line) when it could not be written.
    static bool add(std::int64_t when, int car, const std::string& track, int lineMs, const std::vector<std::uint8_t>& tape);
    struct Best {
        int lineMs = 0;
        std::vector<std::uint8_t> tape;
    };
    // The fastest kept race of this car on this track, best first, up to `limit` of them
    // (the caller takes the first one that still decodes).
    static std::vector<Best> best(int car, const std::string& track, int limit = 3);
    static int count();
    // The kept tapes of this car and track whose races started at or before `at`, the latest
    // first: the race that finished at `at` is the first when its replay was kept.
    static std::vector<std::vector<std::uint8_t>> startedBefore(int car, const std::string& track, std::int64_t at,
                                                                int limit = 2);

    // Makes the store know the tables as the game's own (done when this file is linked; a
    // program that opens stores without the game's code calls it).
    static void declareTables();
};
