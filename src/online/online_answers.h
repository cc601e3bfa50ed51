#pragma once
// The service's answers read as data that may be anything: a field of the wrong type, a
// number out of range or a missing field makes the whole answer unusable (nullopt), and
// every text is cut to a bounded length with control characters replaced, so nothing the
// server says can grow the game's memory or reach the screen raw.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace online {

constexpr std::size_t kMaxText = 48;   // a player's name, a track, a date
constexpr std::size_t kMaxReason = 120;  // why a run was refused
constexpr std::size_t kMaxRows = 100;  // rows read from a board or a rivals list

struct Registration {
    std::int64_t playerId = 0;
    std::string token;  // printable ASCII, 16 to 256 characters
};

// The service's figures for one submitted run (201).
struct Ranked {
    std::int64_t runId = 0;
    int car = 0;
    std::string track;
    int etMs = 0, rtMs = 0;
    double trapKmh = 0.0;
    int rank = 0;
};

struct BoardRun {
    int rank = 0;
    std::string player;
    int car = 0;
    std::string track;
    int etMs = 0, rtMs = 0;
    double trapKmh = 0.0;
    std::int64_t runId = 0;
    std::string submitted;
};

std::optional<Registration> readRegistration(std::string_view body);
std::optional<Ranked> readRanked(std::string_view body);
// The "error" of a refusal, cleaned; a fallback when there is none readable.
std::string readRefusal(std::string_view body);
// {"runs": [...]} of the board and of the rivals; rows past kMaxRows are left out.
std::optional<std::vector<BoardRun>> readRuns(std::string_view body);

// `text` cut to `max` bytes (whole UTF-8 characters), control characters as spaces.
std::string cleanText(std::string_view text, std::size_t max);

}  // namespace online
