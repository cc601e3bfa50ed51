/*
 * Copies a finished race out of the player object into a RunRecord, which log then formats into
 * lines for the engine log.
 */
#include "race/run_report.h"

#include <ctime>

#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "progress/slip_format.h"
#include "race/my_player.h"

namespace runReport {

RunRecord build(const MyPlayer& p) {
    RunRecord run;
    // Stamped at this call; the shift-cost lookup accepts only tapes whose own time is not later.
    run.when = static_cast<std::int64_t>(std::time(nullptr));
    run.car = p.selectedPlayerCar;
    run.track = engine::world().activeSceneName();
    for (const GameItem& item : p.bp.getListOfInstalledParts(run.car))
        run.items += (run.items.empty() ? "" : ",") + item.itemID;
    run.winner = p.bp.GetWinner();
    run.player = p.slip().figures();
    // The slip's array has a fixed size, so only its first shiftCount() entries are real shifts.
    for (int i = 0; i < p.slip().shiftCount(); ++i) run.shifts.push_back(p.slip().shifts()[static_cast<std::size_t>(i)]);
    if (const TimeSlip* s = p.oponentSlip()) run.oponent = s->figures();
    if (const WholeCar* c = p.oponentCar()) run.oponentCar = c->carID;
    return run;
}

void log(const RunRecord& run, bool gaugeKmh) {
    for (const std::string& line : slipFormat::logLines(run, gaugeKmh)) engine::Log::info(line);
}

}  // namespace runReport
