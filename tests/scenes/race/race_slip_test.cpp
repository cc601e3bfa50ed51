// The time slip of real races: the three recorded races run headless, each fixed step of both
// cars traced from outside, and the slip the race stores must be what that trace gives,
// worked out here step by step, to the millisecond.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "engine/core/log.h"
#include "progress/run_store.h"
#include "progress/slip_format.h"
#include "race_fixture.h"
#include "replay.h"

namespace {

const std::filesystem::path kReplays = std::filesystem::path(__FILE__).parent_path() / "replays";

// One car's fixed steps as seen from outside: where it stood before and after each step that
// ran (paused steps do not run), and how many steps had run at GO.
struct Trace {
    double lastZ = 0.0;
    std::vector<std::pair<double, double>> steps;
    long goAt = -1;

    // Worked out from the steps alone, by the rules in docs/time_slip.md.
    CarFigures figures(double finishZ) const {
        const double dt = 0.02, perKmh = 0.22;
        CarFigures f;
        double start = 0.0;
        long launch = -1;
        // Before GO a car standing still starts from where it stands.
        for (long i = 0; i < static_cast<long>(steps.size()); ++i) {
            const auto [z0, z1] = steps[static_cast<std::size_t>(i)];
            if (z1 == z0 && i < goAt) {
                start = z1;
                launch = -1;
            } else if (z1 > z0 && launch < 0) {
                launch = i;
            }
        }
        if (launch < 0) return f;
        f.reaction = (launch - goAt) * dt;
        const double marks[] = {start + 18.288, start + 100.584, start + 201.168, start + 304.8, finishZ};
        double trapAt = NAN;
        for (long i = launch; i < static_cast<long>(steps.size()); ++i) {
            const auto [z0, z1] = steps[static_cast<std::size_t>(i)];
            auto when = [&](double z) { return (i + (z - z0) / (z1 - z0) - launch) * dt; };
            for (int m = 0; m < 5; ++m)
                if (std::isnan(f.et[m]) && z0 < marks[m] && marks[m] <= z1) {
                    f.et[m] = when(marks[m]);
                    if (m == 2) f.eighthKmh = (z1 - z0) / dt / perKmh;
                }
            if (std::isnan(trapAt) && z0 < finishZ - 20.1168 && finishZ - 20.1168 <= z1) trapAt = when(finishZ - 20.1168);
        }
        if (f.finished()) f.trapKmh = 20.1168 / (perKmh * (f.et[4] - trapAt));
        return f;
    }
};

void expectSlip(const CarFigures& stored, const CarFigures& traced, const char* who) {
    SCOPED_TRACE(who);
    EXPECT_EQ(slipFormat::time(stored.reaction), slipFormat::time(traced.reaction));
    for (int m = 0; m < CarFigures::kMarks; ++m)
        EXPECT_EQ(slipFormat::time(stored.et[m]), slipFormat::time(traced.et[m])) << "mark " << m;
    EXPECT_EQ(slipFormat::speed(stored.eighthKmh, true), slipFormat::speed(traced.eighthKmh, true));
    EXPECT_EQ(slipFormat::speed(stored.trapKmh, true), slipFormat::speed(traced.trapKmh, true));
}

TEST(RaceSlip, EachRecordedRaceStoresTheSlipItsStepTraceGives) {
    struct Case {
        const char* file;
        bool restarted;
    } cases[] = {{"clean_win.replay", false}, {"loss.replay", false}, {"false_start_restart.replay", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string error;
        const auto replay = racetest::loadReplay((kReplays / c.file).string(), error);
        ASSERT_TRUE(replay) << error;

        Trace player, rival;
        bool wasPaused = false, sawGo = false, sawReady = false;
        int countdowns = 0;
        double finishZ = 0.0;
        std::optional<RunRecord> run;
        engine::Log::clearCaptured();
        const racetest::ReplayOutcome outcome = racetest::runReplay(*replay, [&](racetest::Race& race) {
            MyPlayer* p = race.player();
            if (!p) {  // on the result screen
                run = RunStore::lastRun();
                return;
            }
            finishZ = p->finishLineZ;
            const double pz = race.carZ(), oz = race.oponentZ();
            if (!wasPaused) {  // this frame's step ran
                player.steps.emplace_back(player.lastZ, pz);
                rival.steps.emplace_back(rival.lastZ, oz);
            }
            player.lastZ = pz;
            rival.lastZ = oz;
            const bool go = p->shown_texture && p->shown_texture == p->go_texture;
            if (go && !sawGo) player.goAt = rival.goAt = static_cast<long>(player.steps.size());
            sawGo = go;
            // A new countdown after the restart: the run starts over from there.
            const bool ready = p->shown_texture && p->shown_texture == p->ready_texture;
            if (ready && !sawReady && ++countdowns > 1) {
                player = Trace{pz};
                rival = Trace{oz};
            }
            sawReady = ready;
            wasPaused = p->pause;
        });
        ASSERT_TRUE(outcome.reachedResultScreen);
        EXPECT_EQ(countdowns, c.restarted ? 2 : 1);

        ASSERT_TRUE(run) << "a finished race is stored";
        const CarFigures p = player.figures(finishZ), o = rival.figures(finishZ);
        ASSERT_TRUE(p.finished() && o.finished());
        expectSlip(run->player, p, "player");
        expectSlip(run->oponent, o, "rival");
        EXPECT_EQ(run->winner, outcome.winner);
        EXPECT_EQ(slipFormat::margin(run->margin()), slipFormat::margin(o.total() - p.total()));
        // A launch on GO waits out the 11-step shift delay; a restarted start is timed from its own GO.
        EXPECT_GT(run->player.reaction, 0.2);
        EXPECT_LT(run->player.reaction, 1.0);
        // Every upshift the race rated, in order; the false start's is not part of the restarted run.
        const std::size_t skipped = c.restarted ? 1 : 0;
        ASSERT_EQ(run->shifts.size() + skipped, outcome.ratings.size());
        for (std::size_t i = 0; i < run->shifts.size(); ++i) {
            EXPECT_EQ(run->shifts[i].rating, outcome.ratings[i + skipped]);
            EXPECT_EQ(run->shifts[i].to, run->shifts[i].from + 1);
        }
        // And the headless log carries the slip.
        EXPECT_EQ(engine::Log::countContaining("slip: margin " + slipFormat::margin(run->margin())), 1);
        int etLines = 0;
        for (const auto& line : engine::Log::captured())
            etLines += line.text.rfind("slip: ET ", 0) == 0 &&
                       line.text.find(slipFormat::time(run->player.et[4])) != std::string::npos;
        EXPECT_EQ(etLines, 1);
    }
}

}  // namespace

namespace {

// A race left by the quit dialog before the line stores nothing, and the result screen
// shows no slip, not even the one of the race before it.
TEST(RaceSlip, QuitRaceStoresNothingAndShowsNoSlip) {
    racetest::Race race;
    ASSERT_TRUE(race.loaded);
    race.shiftUpAt(5.0);
    ASSERT_TRUE(race.h.runUntil(
        [&] {
            if (!race.player()) return true;
            race.driveFrame();
            return false;
        },
        60.0));
    ASSERT_TRUE(race.h.runUntilScene("TROPHEY", 5.0));
    race.h.runFrames(3);
    ASSERT_EQ(RunStore::runCount(), 1);
    ASSERT_NE(race.h.findControl("R/T"), nullptr) << "the finished race's slip";

    // The next race, quit on its way.
    const engine::GuiRecord* next = race.control("NEXT RACE");
    ASSERT_NE(next, nullptr);
    race.tap(next->rect);
    ASSERT_TRUE(race.h.runUntil([&] { return race.player() != nullptr; }, 5.0));
    race.t0 = engine::Time::timeExact();
    race.shiftUpAt(5.0);
    race.runTo(8.0);
    ASSERT_GT(race.carZ(), 10.0f) << "under way";
    race.key(engine::Key::Back);
    race.h.runFrames(2);
    const engine::GuiRecord* yes = race.control("YES");
    ASSERT_NE(yes, nullptr);
    race.tap(yes->rect);
    ASSERT_TRUE(race.h.runUntilScene("TROPHEY", 5.0));
    race.h.runFrames(3);
    EXPECT_EQ(RunStore::runCount(), 1) << "only the finished race";
    EXPECT_FALSE(RunStore::lastRun());
    EXPECT_EQ(race.h.findControl("R/T"), nullptr) << "no slip on the result screen";
    EXPECT_NE(race.h.findControl("RACE CANCELED"), nullptr);
}

}  // namespace
