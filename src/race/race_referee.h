#pragma once
// The race's referee: the one owner of a race's clock and verdict. It counts the race steps
// (fixed steps in which the race ran, pauses left out), keeps the tape being recorded or
// hands out the events of the tape being played, tells each car of the race's moments (GO,
// a false start, the restart, a pause) and takes both cars' crossings and finish claims.
// The race controller and the opponent each talk to it and never to each other; the race
// run again off screen (race/rerace.h) uses the same referee with two cars of its own.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "race/replay_recorder.h"
#include "race/replay_tape.h"

class TimeSlip;
class WholeCar;
struct CarParameters;

class RaceReferee {
public:
    enum class Side : std::uint8_t { Player, Oponent };
    // A replay that has gone past its last event by this many steps ends: its tape had no exit.
    static constexpr std::uint32_t kStepsPastTape = 1500;

    // One car's side of the race, as the referee sees it.
    class Listener {
    public:
        virtual ~Listener() = default;
        // One of this side's own events from the tape being played, before the step it came
        // before (a live race's sides run their own timed sequences instead).
        virtual void onTapeEvent(ReplayEvent e) = 0;
        // The race's moments, told to the side that did not make them.
        virtual void onGo() {}
        virtual void onFalseStart() {}
        virtual void onRestart() {}
        virtual void onPause(bool /*on*/) {}
    };

    // The side's listener, and the car and slip it races with (null: the side leaves).
    void join(Side s, Listener* l, const WholeCar* car = nullptr, const TimeSlip* slip = nullptr) {
        entrants_[index(s)] = {l, car, slip};
    }
    const WholeCar* car(Side s) const { return entrants_[index(s)].car; }
    const TimeSlip* slip(Side s) const { return entrants_[index(s)].slip; }
    // Where a live race's verdict goes (the store's winner record); a replay and a race run
    // off screen keep it to themselves.
    void onVerdict(std::function<void(Side)> sink) { verdictSink_ = std::move(sink); }

    // The referee of the race scene now running (null outside a race scene), for the cars of
    // the scene to find; a race run off screen has a referee of its own and no active one.
    static RaceReferee* active();
    static void setActive(RaceReferee* r);

    // --- the tape ---
    // A live race records onto `header` from race step 0.
    void record(ReplayTape header) { recorder_.begin(std::move(header)); }
    // A replay plays `tape` (kept by the caller for the whole race).
    void play(const ReplayTape* tape) { playing_ = tape; }
    bool replaying() const { return playing_ != nullptr; }
    const ReplayTape* playing() const { return playing_; }
    ReplayRecorder& recorder() { return recorder_; }
    const ReplayRecorder& recorder() const { return recorder_; }
    // An event of a live race, at the current race step (nothing in a replay).
    void note(ReplayEvent e) {
        if (!replaying()) recorder_.note(e, step_);
    }
    // A live race's tape from its start: the track, the game's random stream, the progress
    // that set the opponent, the player's car as built and its fitted items.
    void recordLive(const std::string& track, int racesWon, const CarParameters& built, std::vector<std::string> items);
    // The opponent's car as it was built, for the tape.
    void recordOponent(const CarParameters& built);
    // The finished live race, kept for the result screen (REPLAY, SAVE) and, when it had a
    // GO, in the store's kept replays. `versusBest`: the line against the ghost's.
    void keepFinished(std::optional<double> versusBest);

    // --- the clock ---
    // The start of the engine's fixed step `engineStep`: the tape's events due are handed to
    // their sides in tape order and the race step is counted. A second call in the same
    // engine step does nothing, so whichever car steps first starts the step for both.
    void beginStep(long engineStep);
    std::uint32_t raceStep() const { return step_; }
    // A replay past its last event by kStepsPastTape.
    bool tapeRunOut() const;

    // --- the race's moments (from the controller) ---
    // GO: the opponent's slip starts and it may go; the GO counts unless the player is
    // standing after a false start.
    void go();
    void falseStart();
    void restart();
    void pause(bool on);
    bool paused() const { return paused_; }
    bool falseStarted() const { return falseStarted_; }
    long goStep() const { return goStep_; }  // race step of the GO that counted, or -1

    // --- the line ---
    // A car is past the line at the end of the step now running; z0 and z1 are where the
    // step took it from and to. Only the first report of each car counts.
    void crossed(Side s, double z0, double z1, double lineZ);
    // A car claims the race; true when it is the first (the winner). A claim of the player's
    // before its car is past the line (a tape whose shifts were changed, or forged) waits for
    // the car: it is made at the start of the step after the crossing, where the race scene
    // would first have seen the car past the line.
    bool claim(Side s);
    // "PLAYER", "OPONENT" or "NOONE", as the store's winner record.
    const std::string& winner() const { return winner_; }
    // The race step after which the car was first past the line (-1 before).
    long crossStep(Side s) const { return cross_[index(s)]; }
    // Seconds from the GO that counted to the player's crossing (-1 before).
    double lineSeconds() const { return lineSeconds_; }

    // The crossing of the line, interpolated within the step that made it: seconds from the
    // GO at race step `goStep` to the moment a car that went from z0 to z1 in the step ending
    // at race step `crossStep` was at `lineZ`.
    static double lineSeconds(long crossStep, long goStep, double z0, double z1, double lineZ);

private:
    struct Entrant {
        Listener* listener = nullptr;
        const WholeCar* car = nullptr;
        const TimeSlip* slip = nullptr;
    };
    static int index(Side s) { return s == Side::Player ? 0 : 1; }
    Listener* listener(Side s) { return entrants_[index(s)].listener; }
    Listener* other(Side s) { return entrants_[1 - index(s)].listener; }

    Entrant entrants_[2];
    std::function<void(Side)> verdictSink_;
    std::optional<ReplayCar> oponentRecord_;
    bool claimWaits_ = false;
    ReplayRecorder recorder_;
    const ReplayTape* playing_ = nullptr;
    std::size_t next_ = 0;
    std::uint32_t step_ = 0;
    long lastEngineStep_ = -1;
    bool paused_ = false;
    bool falseStarted_ = false;
    long goStep_ = -1;
    long cross_[2] = {-1, -1};
    double lineSeconds_ = -1.0;
    std::string winner_ = "NOONE";
};
