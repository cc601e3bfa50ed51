/*
 * Turns recorded races into sample runs for the service's tests. Each replay is loaded and driven
 * through the live game, then the tape the session kept is stored with its encoded bytes and three
 * figures from the slip. A second function derives variants of such a tape by moving its exit
 * mark.
 */
#include "tapes.h"

#include <filesystem>

#include "race/replay_session.h"
#include "replay.h"
#include "replay_drive.h"
#include "rerace.h"

namespace servertest {

const std::vector<LiveRun>& liveRuns() {
    static const std::vector<LiveRun> runs = [] {
        const std::filesystem::path dir = std::filesystem::path(DRAGRACE_TESTS_DIR) / "scenes/race/replays";
        std::vector<LiveRun> out;
        for (const char* name : {"clean_win.replay", "loss.replay", "false_start_restart.replay"}) {
            std::string error;
            const auto replay = racetest::loadReplay((dir / name).string(), error);
            if (!replay) throw std::runtime_error(error);
            ReplaySession::reset();
            const racetest::Seen seen = racetest::driveLive(*replay, 0.02);
            const ReplayTape* kept = ReplaySession::lastFinished();
            if (!kept) throw std::runtime_error(std::string(name) + " kept no tape");
            LiveRun r;
            r.name = name;
            // Copied by value, since the pointer comes from the session, which is reset before the
            // next race.
            r.tape = *kept;
            r.bytes = encodeReplay(r.tape);
            // The player's slip: R/T, the five ETs, the 1/8-mile speed, the trap speed.
            r.rtMs = slipMilliseconds(seen.slip.at(0));
            r.etMs = slipMilliseconds(seen.slip.at(5));
            r.trapKmh = slipTenths(seen.slip.at(7));
            out.push_back(std::move(r));
        }
        ReplaySession::reset();
        return out;
    }();
    return runs;
}

// `tape` is a copy, so the caller's stays as it was; an exit at step 500 with k = 3 becomes 503.
std::vector<std::uint8_t> laterExit(ReplayTape tape, int k) {
    for (ReplayMark& m : tape.marks)
        if (m.event == ReplayEvent::Exit) m.step += static_cast<std::uint32_t>(k);
    return encodeReplay(tape);
}

}  // namespace servertest
