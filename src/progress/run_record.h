#pragma once
// One finished race as the records keep it: when, which car on which track with which items,
// who won, both cars' time slips and the player's upshifts. Plain values; a figure a car
// never reached is NaN (stored as NULL).
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

// One car's slip: R/T, ET at 60 ft, 330 ft, 1/8 mile, 1000 ft and the finish (seconds from
// the launch), speed at the 1/8 mile and trap speed (km/h, the read-out's terms).
struct CarFigures {
    static constexpr int kMarks = 5;
    static constexpr int kFinish = 4;
    double reaction = NAN;
    std::array<double, kMarks> et{NAN, NAN, NAN, NAN, NAN};
    double eighthKmh = NAN;
    double trapKmh = NAN;

    bool finished() const { return !std::isnan(et[kFinish]); }
    double total() const { return reaction + et[kFinish]; }  // from GO to the line
};

struct RunShift {
    int from = 0, to = 0;
    float rpm = 0.0f;
    int rating = 0;  // 1 bad, 2 good, 3 perfect
};

struct RunRecord {
    std::int64_t id = 0;    // row id, given when stored
    std::int64_t when = 0;  // seconds since 1970 (UTC)
    int car = 0;            // the player's car
    int oponentCar = 0;
    std::string track;      // scene name: "CITY", "CANAL", "TUNEL"
    std::string items;      // item ids installed on the car, comma-separated
    std::string winner;     // "PLAYER", "OPONENT" or "NOONE"
    CarFigures player, oponent;
    std::vector<RunShift> shifts;

    // The player's lead at the line (seconds; negative when behind), NaN unless both crossed.
    double margin() const { return oponent.total() - player.total(); }
};

// The player's bests for one car and track, over the stored runs (NaN: none yet), and the
// count of races and wins (kept apart from the rows, so it survives the pruning of old runs).
struct RunBests {
    int car = 0;
    std::string track;
    double et = NAN;      // lowest ET at the finish
    double total = NAN;   // lowest R/T + ET
    double et60 = NAN;    // lowest 60 ft
    double trapKmh = NAN; // highest trap speed
    int races = 0;
    int wins = 0;
};
