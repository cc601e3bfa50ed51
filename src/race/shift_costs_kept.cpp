#include "race/shift_costs_kept.h"

#include <chrono>
#include <deque>
#include <future>
#include <string>

#include "progress/replay_store.h"
#include "progress/shift_cost_store.h"
#include "race/replay_session.h"
#include "race/shift_costs.h"

namespace shiftCostsKept {

namespace {

using Costs = std::optional<std::vector<double>>;

// One run asked for: its figures once known, the work under way, or nothing to work from.
struct Entry {
    RunRecord run;
    Costs costs;
    std::future<Costs> work;
    bool hopeless = false;  // no tape races to the run
    bool is(const RunRecord& r) const { return run.when == r.when && run.car == r.car && run.track == r.track; }
    bool working() const { return work.valid() && work.wait_for(std::chrono::seconds(0)) != std::future_status::ready; }
};

// Work that has finished is taken in and stored, whichever screen asked for it.
void settle(Entry& e) {
    if (!e.work.valid() || e.working()) return;
    e.costs = e.work.get();
    if (e.costs) ShiftCostStore::put(e.run, *e.costs);
    else e.hopeless = true;
}

// The few runs a session shows; an entry whose thread still runs stays until it is done, so
// dropping it never waits.
constexpr std::size_t kEntries = 4;
std::deque<Entry>& entries() {
    static std::deque<Entry> e;
    return e;
}

bool gRacing = true;

// The tapes that may be the run's: the race just run, then the kept replays that started
// before it ended.
std::vector<ReplayTape> tapesFor(const RunRecord& run) {
    std::vector<ReplayTape> out;
    if (const ReplayTape* t = ReplaySession::lastFinished(); t && t->when <= run.when) out.push_back(*t);
    for (const std::vector<std::uint8_t>& bytes : ReplayStore::startedBefore(run.car, run.track, run.when)) {
        ReplayTape t;
        if (decodeReplay(bytes, t) == ReplayRefusal::None && (out.empty() || !(t == out.front()))) out.push_back(std::move(t));
    }
    return out;
}

Entry& start(const RunRecord& run) {
    auto& list = entries();
    for (auto it = list.begin(); list.size() >= kEntries && it != list.end();)
        it = it->working() ? std::next(it) : list.erase(it);
    Entry& e = list.emplace_back();
    e.run = run;
    e.costs = ShiftCostStore::get(run);
    if (e.costs) return e;
    std::vector<ReplayTape> tapes = gRacing ? tapesFor(run) : std::vector<ReplayTape>{};
    if (tapes.empty()) {
        e.hopeless = true;
        return e;
    }
    e.work = std::async(std::launch::async, [run, tapes = std::move(tapes)]() -> Costs {
        for (const ReplayTape& t : tapes)
            if (Costs c = shiftCostsOf(run, t)) return c;
        return std::nullopt;
    });
    return e;
}

}  // namespace

std::optional<std::vector<double>> forRun(const RunRecord& run) {
    Entry* e = nullptr;
    for (Entry& x : entries()) {
        settle(x);
        if (x.is(run)) e = &x;
    }
    return e ? e->costs : start(run).costs;
}

void setRacing(bool on) { gRacing = on; }

void reset() { entries().clear(); }

}  // namespace shiftCostsKept
