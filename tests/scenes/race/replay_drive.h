#pragma once
// Races driven for the replay tests: the recorded races' inputs given through keys and taps
// at frames of any length, and what each race came to in race steps, seen on every step.
#include <cmath>
#include <functional>
#include <ostream>
#include <vector>

#include "race_fixture.h"
#include "replay.h"

namespace racetest {

// What a race came to, in race steps (steps the race ran, pauses left out).
struct Seen {
    long player = -1, oponent = -1;  // first race step after which the car was past the line
    std::vector<int> ratings;
    std::string winner;
    double line = -1.0;              // seconds from GO to the line
    std::vector<double> slip;        // both cars' slip figures (R/T, the five ETs, speeds); -1 for none
    bool operator==(const Seen&) const = default;
};

inline void PrintTo(const Seen& s, std::ostream* os) {
    *os << "player " << s.player << " oponent " << s.oponent << " winner " << s.winner << " line " << s.line
        << " ratings";
    for (int r : s.ratings) *os << ' ' << r;
    *os << " slip";
    for (double d : s.slip) *os << ' ' << d;
}

inline void slipFigures(const TimeSlip& slip, std::vector<double>& out) {
    const CarFigures f = slip.figures();
    auto put = [&](double d) { out.push_back(std::isnan(d) ? -1.0 : d); };
    put(f.reaction);
    for (double et : f.et) put(et);
    put(f.eighthKmh);
    put(f.trapKmh);
}

// A race set up as a recording was made (its scene and seed), and the recording's upshifts
// given through the keys until the race leaves for its result screen.
inline RaceSetup setupOf(const Replay& rec) {
    RaceSetup setup;
    setup.scene = rec.scene;
    setup.seed = rec.seed;
    return setup;
}
inline bool driveToResult(Race& race, const Replay& rec) {
    for (const auto& in : rec.inputs) race.shiftUpAt(in.time);
    return race.h.runUntilScene("TROPHEY", 40.0);
}

class Watcher {
public:
    explicit Watcher(Race& r, std::function<void(Race&)> each = {}) : race_(r), each_(std::move(each)) {}
    // One frame of `seconds`, then a look at both cars and the rating.
    void frame(double seconds) {
        const MyPlayer* before = race_.player();
        const float timer = before ? before->shiftinfotimer : 0.0f;
        race_.h.runFrames(1, seconds);
        MyPlayer* p = race_.player();
        if (!p) return;
        if (p->shiftinfotimer != timer) seen.ratings.push_back(p->shiftinfo);
        seen.player = p->playerCrossStep();
        seen.oponent = p->oponentCrossStep();
        seen.winner = p->replaying() ? p->replayWinner() : race_.winner();
        seen.line = p->lineSeconds();
        seen.slip.clear();
        slipFigures(p->slip(), seen.slip);
        if (race_.oponent()) slipFigures(race_.oponent()->slip, seen.slip);
        if (each_) each_(race_);
    }
    Seen seen;

private:
    Race& race_;
    std::function<void(Race&)> each_;
};

// Drives the recorded race's inputs through keys and taps at frames of `frame` seconds.
// `each` is called after every frame of the race scene.
inline Seen driveLive(const Replay& replay, double frame, RaceSetup setup = {},
                      std::function<void(Race&)> each = {}) {
    setup.scene = replay.scene;
    setup.seed = replay.seed;
    setup.playerCar = replay.car;
    setup.racesWon = replay.racesWon;
    Race race(setup);
    EXPECT_TRUE(race.loaded);
    Watcher w(race, std::move(each));
    auto runTo = [&](double t) {
        while (race.player() && race.t() + frame < t) w.frame(frame);
    };
    for (const auto& in : replay.inputs) {
        runTo(in.time);
        if (!race.player()) break;
        const HudLayout& l = race.player()->layout();
        switch (in.kind) {
            case InputKind::ShiftUp: race.h.platform().pressKey(engine::Key::Up); break;
            case InputKind::ShiftDown: race.h.platform().pressKey(engine::Key::Down); break;
            case InputKind::Quit: race.h.platform().pressKey(engine::Key::Back); break;
            case InputKind::Pause:
            case InputKind::Resume:
            case InputKind::Restart:
            case InputKind::No: {
                const engine::Rect r = in.kind == InputKind::Pause    ? l.pauseButton
                                       : in.kind == InputKind::Resume ? l.resumeButton
                                       : in.kind == InputKind::No     ? l.noButton
                                                                      : l.restartButton;
                race.h.platform().touchDown(r.center());
                w.frame(frame);
                race.h.platform().touchUp();
                break;
            }
        }
        w.frame(frame);
    }
    while (race.player() && race.t() < 60.0) w.frame(frame);
    EXPECT_FALSE(race.player()) << "the race did not end";
    return w.seen;
}

}  // namespace racetest
