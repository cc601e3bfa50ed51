#include "screens/online_records.h"

#include "online/online_service.h"
#include "progress/slip_format.h"
#include "texts/online_texts.h"

namespace screens {

std::optional<std::array<std::string, 8>> OnlineRecordsRow(int car, const std::string& track) {
    using T = OnlineTexts;
    for (const online::WorldBest& w : online::Service::bests()) {
        if (w.car != car || w.track != track) continue;
        // Under the car and the track (the empty cell leaves the label room), the time under ET.
        return std::array<std::string, 8>{T::get(T::WorldBest), "", slipFormat::time(w.worldEtMs / 1000.0), w.worldPlayer,
                                          "", T::get(T::YourRank),
                                          w.myRank > 0 ? std::to_string(w.myRank).insert(0, 1, '#') : std::string(T::get(T::NotRanked)),
                                          ""};
    }
    return std::nullopt;
}

}  // namespace screens
