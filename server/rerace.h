#pragma once
// The server's one seam to the game's race: a submitted tape raced again by the race's own
// one call (race/rerace.h), giving the figures the result screen would show, or why it is
// refused. Safe from any number of threads at once.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

struct RaceVerdict {
    std::string reason;  // empty: timed; otherwise a refusal code (docs/online.md)
    std::string error;   // why, in English
    int car = 0;
    std::string track;
    int etMs = 0, rtMs = 0;
    double trapKmh = 0.0;
    bool timed() const { return reason.empty(); }
};

RaceVerdict reraceTape(std::span<const std::uint8_t> bytes);

// Reads the tape without racing it (any process may call this): its refusal when it is not
// a readable tape of this version and car model; otherwise none, and `key` names the race
// the race the tape drives, so the same race resealed with another date, seed or paint is
// the same run.
std::optional<RaceVerdict> readTape(std::span<const std::uint8_t> bytes, std::string& key);

// Milliseconds and tenths as the slip prints them, so a board and a slip: line agree.
int slipMilliseconds(double seconds);
double slipTenths(double kmh);
