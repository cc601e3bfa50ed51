#include "race/shift_costs.h"

#include <algorithm>

#include "race/rerace.h"

namespace {

constexpr std::uint32_t kEndMargin = 500;  // race steps (10 s) more for a slower variant
constexpr float kBandMiddle = 8000.0f;
constexpr float kBandLow = 7800.0f, kBandHigh = 8200.0f;

bool endEvent(ReplayEvent e) {
    return e == ReplayEvent::FinishSeen || e == ReplayEvent::FinishBrake || e == ReplayEvent::Exit;
}

// Positions in `marks` of the player's upshift presses after the last false-start check (a
// press into first between the check and GO is the launch, taken at GO).
std::vector<std::size_t> upshiftMarks(const ReplayTape& tape) {
    std::size_t from = 0;
    for (std::size_t i = 0; i < tape.marks.size(); ++i)
        if (tape.marks[i].event == ReplayEvent::Check) from = i + 1;
    std::vector<std::size_t> out;
    for (std::size_t i = from; i < tape.marks.size(); ++i)
        if (tape.marks[i].event == ReplayEvent::ShiftUp) out.push_back(i);
    return out;
}

}  // namespace

ReplayTape withShiftMoved(const ReplayTape& tape, int index, std::uint32_t step) {
    ReplayTape t = tape;
    // Everything from the player's finish on, in order (the opponent's brakes among it).
    bool ended = false;
    for (ReplayMark& m : t.marks) {
        ended |= endEvent(m.event);
        if (ended) m.step += kEndMargin;
    }
    const std::vector<std::size_t> ups = upshiftMarks(tape);
    if (index < 0 || static_cast<std::size_t>(index) >= ups.size()) return t;
    ReplayMark moved = t.marks[ups[static_cast<std::size_t>(index)]];
    t.marks.erase(t.marks.begin() + static_cast<long>(ups[static_cast<std::size_t>(index)]));
    moved.step = step;
    // After every mark of an earlier or the same step (the GO among them).
    const auto at = std::upper_bound(t.marks.begin(), t.marks.end(), moved,
                                     [](const ReplayMark& a, const ReplayMark& b) { return a.step < b.step; });
    t.marks.insert(at, moved);
    return t;
}

std::vector<ShiftCost> shiftCosts(const ReplayTape& tape) {
    const RaceResult base = rerace(withShiftMoved(tape, -1, 0));
    if (!base.ok()) return {};
    const std::vector<RunShift> shifts = base.shifts();
    const std::vector<std::size_t> ups = upshiftMarks(tape);
    if (shifts.empty() || ups.size() != shifts.size() || tape.find(ReplayEvent::ShiftDown, ups.front()) >= 0) return {};
    const double baseEt = base.playerFigures().et[CarFigures::kFinish];
    const double baseTotal = base.playerFigures().total();

    std::vector<ShiftCost> out(shifts.size());
    // The launch: at the GO.
    const auto go = static_cast<std::uint32_t>(tape.lastGo());
    if (const RaceResult r = rerace(withShiftMoved(tape, 0, go)); r.ok()) {
        out[0].seconds = baseTotal - r.playerFigures().total();
        out[0].movedTo = go;
    }
    // Each upshift: the step between its neighbours whose press lands nearest 8000 rpm, found
    // by halving (the engine speed rises through a gear).
    for (std::size_t k = 1; k < shifts.size(); ++k) {
        const std::uint32_t lo = tape.marks[ups[k - 1]].step + 1;
        const std::uint32_t hi = k + 1 < ups.size() ? tape.marks[ups[k + 1]].step - 1 : tape.marks[ups[k]].step + 400;
        if (lo > hi) continue;
        auto rpmAt = [&](std::uint32_t s, RaceResult& r) {
            r = rerace(withShiftMoved(tape, static_cast<int>(k), s));
            return r.ok() && r.shifts().size() == shifts.size() ? r.shifts()[k].rpm : -1.0f;
        };
        std::uint32_t a = lo, b = hi;
        RaceResult r;
        while (a < b) {  // the first step at or above the middle of the band
            const std::uint32_t mid = a + (b - a) / 2;
            if (rpmAt(mid, r) >= kBandMiddle) b = mid;
            else a = mid + 1;
        }
        ShiftCost best;
        float bestGap = 1e9f;
        for (std::uint32_t s : {a > lo ? a - 1 : a, a}) {
            const float rpm = rpmAt(s, r);
            if (rpm < kBandLow || rpm >= kBandHigh || std::abs(rpm - kBandMiddle) >= bestGap) continue;
            bestGap = std::abs(rpm - kBandMiddle);
            best.seconds = baseEt - r.playerFigures().et[CarFigures::kFinish];
            best.movedTo = s;
        }
        out[k] = best;
    }
    return out;
}

std::optional<std::vector<double>> shiftCostsOf(const RunRecord& run, const ReplayTape& tape) {
    if (tape.player.carID != run.car || tape.track != run.track) return std::nullopt;
    const RaceResult r = rerace(tape);
    if (!r.ok()) return std::nullopt;
    auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    const CarFigures f = r.playerFigures();
    const std::vector<RunShift> shifts = r.shifts();
    if (!same(f.reaction, run.player.reaction) || !same(f.et[CarFigures::kFinish], run.player.et[CarFigures::kFinish]) ||
        shifts.size() != run.shifts.size())
        return std::nullopt;
    for (std::size_t i = 0; i < shifts.size(); ++i)
        if (shifts[i].from != run.shifts[i].from || shifts[i].to != run.shifts[i].to) return std::nullopt;
    std::vector<double> out;
    for (const ShiftCost& c : shiftCosts(tape)) out.push_back(c.seconds);
    return out;
}
