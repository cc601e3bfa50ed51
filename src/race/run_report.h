#pragma once
// The end of a finished race: the run as the records keep it (both cars' slips, the
// player's upshifts, car, track, items, winner) and its slip written to the log.
#include "progress/run_record.h"

class MyPlayer;
class TimeSlip;

namespace runReport {

RunRecord build(const MyPlayer& player);
void log(const RunRecord& run, bool gaugeKmh);

}  // namespace runReport
