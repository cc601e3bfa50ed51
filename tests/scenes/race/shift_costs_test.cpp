// What each shift cost: a race driven here, its tape raced again by hand with one press moved
// (the launch to the GO, an upshift to the middle of the perfect band) gives exactly the
// difference shiftCosts() reports, and the moved upshift lands in the band.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>

#include "race/replay_session.h"
#include "race/rerace.h"
#include "race/shift_costs.h"
#include "replay_drive.h"

namespace {

const std::filesystem::path kReplays = std::filesystem::path(__FILE__).parent_path() / "replays";

// The tape with its index-th upshift press after the last false-start check at `step`, written out here
// without the module's helper: the press taken out and put back after the marks of earlier or
// equal steps, everything from the player's finish on 500 steps later.
ReplayTape byHand(const ReplayTape& tape, int index, std::uint32_t step) {
    ReplayTape t = tape;
    bool ended = false;
    for (ReplayMark& m : t.marks) {
        ended |= m.event == ReplayEvent::FinishSeen || m.event == ReplayEvent::FinishBrake || m.event == ReplayEvent::Exit;
        if (ended) m.step += 500;
    }
    std::size_t check = 0;
    for (std::size_t i = 0; i < t.marks.size(); ++i)
        if (t.marks[i].event == ReplayEvent::Check) check = i;
    int seen = -1;
    for (std::size_t i = check; i < t.marks.size(); ++i) {
        if (t.marks[i].event != ReplayEvent::ShiftUp) continue;
        if (++seen != index) continue;
        ReplayMark m = t.marks[i];
        t.marks.erase(t.marks.begin() + static_cast<long>(i));
        m.step = step;
        std::size_t at = 0;
        while (at < t.marks.size() && t.marks[at].step <= step) ++at;
        t.marks.insert(t.marks.begin() + static_cast<long>(at), m);
        break;
    }
    return t;
}

// The clean win driven live (presses near the band, each moved by a few steps): its tape.
ReplayTape cleanWinTape() {
    ReplaySession::reset();
    std::string error;
    auto rec = racetest::loadReplay((kReplays / "clean_win.replay").string(), error);
    EXPECT_TRUE(rec) << error;
    if (!rec) return {};
    racetest::driveLive(*rec, 0.02);
    const ReplayTape* t = ReplaySession::lastFinished();
    EXPECT_TRUE(t);
    return t ? *t : ReplayTape{};
}

TEST(ShiftCosts, EachCostIsTheRaceRunAgainWithThatPressMoved) {
    const ReplayTape tape = cleanWinTape();
    ASSERT_FALSE(tape.marks.empty());

    const RaceResult base = rerace(byHand(tape, -1, 0));
    ASSERT_TRUE(base.ok()) << base.why;
    const std::vector<ShiftCost> costs = shiftCosts(tape);

    ASSERT_EQ(costs.size(), base.shifts().size());
    ASSERT_GE(costs.size(), 3u);
    int checked = 0;
    for (std::size_t k = 0; k < costs.size(); ++k) {
        SCOPED_TRACE("shift " + std::to_string(k));
        ASSERT_FALSE(std::isnan(costs[k].seconds));
        const RaceResult moved = rerace(byHand(tape, static_cast<int>(k), costs[k].movedTo));
        ASSERT_TRUE(moved.ok()) << moved.why;
        if (k == 0) {
            EXPECT_EQ(costs[k].movedTo, static_cast<std::uint32_t>(tape.lastGo())) << "the launch at the GO";
            EXPECT_LT(moved.playerFigures().reaction, base.playerFigures().reaction);
            EXPECT_EQ(costs[k].seconds, base.playerFigures().total() - moved.playerFigures().total());
        } else {
            const float rpm = moved.shifts()[k].rpm;
            EXPECT_GE(rpm, 7800.0f);
            EXPECT_LT(rpm, 8200.0f) << "in the perfect band";
            EXPECT_EQ(costs[k].seconds, base.playerFigures().et[CarFigures::kFinish] -
                                            moved.playerFigures().et[CarFigures::kFinish]);
            // A step either way lands farther from the band's middle (or out of it).
            for (std::uint32_t s : {costs[k].movedTo - 1, costs[k].movedTo + 1}) {
                const RaceResult n = rerace(byHand(tape, static_cast<int>(k), s));
                if (n.ok() && n.shifts().size() == costs.size()) {
                    EXPECT_GE(std::abs(n.shifts()[k].rpm - 8000.0f), std::abs(rpm - 8000.0f));
                }
            }
            // Everything else as it was: the other presses at their own steps.
            for (std::size_t j = 0; j < costs.size(); ++j)
                if (j != k && j != k + 1) {
                    EXPECT_EQ(moved.shifts()[j].from, base.shifts()[j].from);
                }
        }
        ++checked;
    }
    EXPECT_EQ(checked, static_cast<int>(costs.size()));
}

}  // namespace

namespace {

// A run gets costs only from its own tape: the tape that races to its R/T, ET and gears gives
// shiftCosts()' figures; the same tape against a run differing in any of them gives none.
TEST(ShiftCosts, OnlyTheRunsOwnTapeGivesItsCosts) {
    const ReplayTape tape = cleanWinTape();
    ASSERT_FALSE(tape.marks.empty());
    const RaceResult r = rerace(tape);
    ASSERT_TRUE(r.ok()) << r.why;
    RunRecord run;
    run.car = tape.player.carID;
    run.track = tape.track;
    run.player = r.playerFigures();
    run.shifts = r.shifts();
    std::vector<double> expected;
    for (const ShiftCost& c : shiftCosts(tape)) expected.push_back(c.seconds);
    ASSERT_EQ(shiftCostsOf(run, tape), std::optional(expected));

    struct Case {
        const char* what;
        std::function<void(RunRecord&)> change;
    };
    const Case cases[] = {
        {"another car", [](RunRecord& x) { x.car += 1; }},
        {"another track", [](RunRecord& x) { x.track = x.track == "CITY" ? "CANAL" : "CITY"; }},
        {"another R/T", [](RunRecord& x) { x.player.reaction = std::nextafter(x.player.reaction, 1.0); }},
        {"another ET", [](RunRecord& x) { x.player.et[CarFigures::kFinish] = std::nextafter(x.player.et[CarFigures::kFinish], 0.0); }},
        {"a shift more", [](RunRecord& x) { x.shifts.push_back(x.shifts.back()); }},
        {"other gears", [](RunRecord& x) { x.shifts.back().to += 1; }},
    };
    for (const Case& c : cases) {
        RunRecord other = run;
        c.change(other);
        EXPECT_FALSE(shiftCostsOf(other, tape)) << c.what;
    }
}

}  // namespace
