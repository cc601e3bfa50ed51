#pragma once
// The figures of a time slip as text, the same on the result screen, the RECORDS screen and
// in the log: times to the millisecond, speeds in the read-out's unit (km/h, or MPH by its
// 1.6 factor) to a tenth, "—" for a figure never reached.
#include <string>
#include <vector>

#include "progress/run_record.h"

namespace slipFormat {

std::string time(double seconds);                  // "12.345", "—"
std::string speed(double kmh, bool gaugeKmh);      // "164.3 km/h", "102.7 MPH", "—"
std::string speedFigure(double kmh, bool gaugeKmh); // the same without the unit: "164.3"
std::string margin(double seconds);                // "+0.123 s", "-0.456 s", "—"
// How far an engine speed is from the perfect band (whole rpm 7800 to 8199, where an upshift
// rates perfect): negative below it, positive above, 0 inside.
int rpmFromPerfect(float rpm);
std::string rpmGap(float rpm);                     // "-420 rpm", "+150 rpm", "in band"
std::string rating(int rating);                    // "BAD", "GOOD", "PERFECT"
std::string shift(const RunShift& s);              // "2→3  7912 rpm  PERFECT  in band"
// The slip as lines for the log (English labels), with the race's track, cars and winner.
std::vector<std::string> logLines(const RunRecord& run, bool gaugeKmh);

}  // namespace slipFormat
