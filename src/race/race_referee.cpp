/*
 * Keeps the race's step count, the line crossings and the winner for both cars, and records a live
 * race or plays a tape's events back to them. beginStep() opens each step and hands due events to
 * the listener of the side they belong to. The player's crossing must be reported before its claim
 * can be settled, and keepFinished() comes last, when the line time is known.
 */
#include "race/race_referee.h"

#include <cmath>
#include <ctime>

#include "engine/core/game_time.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "online/online_service.h"
#include "progress/replay_store.h"
#include "race/race_rules.h"
#include "race/replay_session.h"

namespace {
// A plain pointer that owns nothing. Oponent compares its own pointer with it before leaving the
// race.
RaceReferee* gActive = nullptr;
}  // namespace

RaceReferee* RaceReferee::active() { return gActive; }
void RaceReferee::setActive(RaceReferee* r) { gActive = r; }

void RaceReferee::recordLive(const std::string& track, int racesWon, const CarParameters& built,
                             std::vector<std::string> items) {
    ReplayTape header;
    header.when = static_cast<std::int64_t>(std::time(nullptr));
    header.track = track;
    header.seed[0] = engine::Random::stream().stateWord(0);
    header.seed[1] = engine::Random::stream().stateWord(1);
    header.racesWon = racesWon;
    header.player = raceRules::tapeFromCar(built);
    header.items = std::move(items);
    recorder_.begin(std::move(header));
    ReplaySession::forgetFinished();
}

// Held apart from the tape until keepFinished(), so it may arrive before or after recordLive().
void RaceReferee::recordOponent(const CarParameters& built) { oponentRecord_ = raceRules::tapeFromCar(built); }

void RaceReferee::keepFinished(std::optional<double> versusBest) {
    if (replaying()) return;
    if (recorder_.full()) {
        engine::Log::warning("Replay: the race had too many events to keep");
        return;
    }
    ReplayTape& t = recorder_.tape();
    if (oponentRecord_) t.oponent = *oponentRecord_;
    ReplaySession::keepFinished(t);
    ReplaySession::keepVersusBest(versusBest);
    // A race seen past the line always has its GO; one that never got one is not kept.
    if (lineSeconds_ < 0.0) return;
    const std::vector<std::uint8_t> bytes = encodeReplay(t);
    ReplayStore::add(t.when, t.player.carID, t.track, static_cast<int>(std::lround(lineSeconds_ * 1000.0)), bytes);
    online::Service::raceFinished(t.player.carID, t.track, bytes);
}

void RaceReferee::beginStep(long engineStep) {
    if (engineStep == lastEngineStep_) return;
    lastEngineStep_ = engineStep;
    if (paused_) return;  // race steps stand still while the race (or the replay) is paused
    // Settles a player's claim that came before its crossing. The opponent may have claimed in the
    // meantime, and then this one fails.
    if (claimWaits_ && cross_[index(Side::Player)] >= 0) {
        claimWaits_ = false;
        claim(Side::Player);
    }
    if (playing_) {
        const auto& marks = playing_->marks;
        while (next_ < marks.size() && marks[next_].step <= step_) {
            const ReplayEvent e = marks[next_++].event;
            const Side s = raceRules::isOponentEvent(e) ? Side::Oponent : Side::Player;
            if (Listener* l = listener(s)) l->onTapeEvent(e);
        }
    }
    ++step_;
}

bool RaceReferee::tapeRunOut() const {
    if (!playing_ || next_ < playing_->marks.size()) return false;
    const std::uint32_t last = playing_->marks.empty() ? 0 : playing_->marks.back().step;
    // The extra 1 allows for beginStep() having already counted the current step.
    return step_ > last + kStepsPastTape + 1;
}

void RaceReferee::go() {
    if (Listener* l = other(Side::Player)) l->onGo();
    // After a false start the listener is still told, but no GO step is set, so this start gives
    // no line time.
    if (!falseStarted_) goStep_ = step_;
}

void RaceReferee::falseStart() {
    falseStarted_ = true;
    if (Listener* l = other(Side::Player)) l->onFalseStart();
}

void RaceReferee::restart() {
    falseStarted_ = false;
    if (Listener* l = other(Side::Player)) l->onRestart();
}

void RaceReferee::pause(bool on) {
    paused_ = on;
    if (Listener* l = other(Side::Player)) l->onPause(on);
}

void RaceReferee::crossed(Side s, double z0, double z1, double lineZ) {
    long& cross = cross_[index(s)];
    // The first crossing stands; a negative value means none yet.
    if (cross >= 0) return;
    cross = step_;
    if (s == Side::Player && goStep_ >= 0) lineSeconds_ = lineSeconds(cross, goStep_, z0, z1, lineZ);
}

// True comes back just for the claim that decides the race. A player's claim without a crossing is
// put off to beginStep(), not refused.
bool RaceReferee::claim(Side s) {
    if (winner_ != "NOONE") return false;
    if (s == Side::Player && cross_[index(s)] < 0) {
        claimWaits_ = true;
        return false;
    }
    winner_ = s == Side::Player ? "PLAYER" : "OPONENT";
    if (verdictSink_) verdictSink_(s);
    return true;
}

double RaceReferee::lineSeconds(long crossStep, long goStep, double z0, double z1, double lineZ) {
    // The crossing step counts only for the part before the line. With GO at 300, crossing at 900,
    // and z going from 399.6 to 400.4 over a line at 400, that is 599.5 steps. A car that did not
    // move forward gets the whole step, which avoids dividing by zero.
    const double frac = z1 > z0 ? (lineZ - z0) / (z1 - z0) : 1.0;
    return (static_cast<double>(crossStep - goStep - 1) + frac) * engine::Time::kFixedStep;
}
