#pragma once
// RECORDS' lines from the online service: under a car and track's bests, the world best
// (time and who) and the player's rank on the world board; none without a service or
// before the service has ranked a run of that car and track.
#include <array>
#include <optional>
#include <string>

namespace screens {

// Cells for a row of RECORDS' eight columns.
std::optional<std::array<std::string, 8>> OnlineRecordsRow(int car, const std::string& track);

}  // namespace screens
