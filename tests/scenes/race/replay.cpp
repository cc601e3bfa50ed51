/*
 * Turns the text of a recorded race into a Replay, drives a headless race with its inputs, and
 * writes outcomes back in the same line format. parseReplay and describe are two halves of one
 * format: a keyword, word or unit changed in one must change in the other. In the text times are
 * seconds, while finishes are held and compared as whole fixed steps. runReplay builds a fresh
 * Race on each call and moves it only by whole frames, so inputs land on fixed steps and not on
 * wall-clock time.
 */
#include "replay.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/core/log.h"
#include "race_fixture.h"

namespace racetest {

namespace {

// Indexed by InputKind's numeric value in both directions, so the order here must follow the enum.
const char* kInputWords[] = {"up", "down", "pause", "resume", "restart", "quit", "no"};
const char* kRatingWords[] = {"none", "bad", "good", "perfect"};

std::optional<InputKind> inputKind(const std::string& w) {
    for (int i = 0; i < static_cast<int>(std::size(kInputWords)); ++i)
        if (w == kInputWords[i]) return static_cast<InputKind>(i);
    return std::nullopt;
}

std::optional<long> parseStep(const std::string& w) {
    if (w == "none") return std::nullopt;
    return std::lround(std::stod(w) / engine::Time::kFixedStep);
}

std::string stepText(const std::optional<long>& s) {
    if (!s) return "none";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(*s) * engine::Time::kFixedStep);
    return buf;
}

}  // namespace

// Reads one keyword per line and gives up at the first bad one, with its line number in error. A
// single expect line is enough to fill in expected; outcome fields without a line of their own
// then keep their defaults.
std::optional<Replay> parseReplay(const std::string& text, std::string& error) {
    Replay r;
    ReplayOutcome expected;
    bool anyExpect = false;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        // Counted before blank and comment lines are skipped, so the number matches the file as an
        // editor shows it.
        ++lineNo;
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string key;
        if (!(words >> key)) continue;
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(lineNo) + ": " + why;
            return std::optional<Replay>{};
        };
        try {
            if (key == "scene") {
                words >> r.scene;
            } else if (key == "seed") {
                words >> r.seed;
            } else if (key == "car") {
                words >> r.car;
            } else if (key == "races_won") {
                words >> r.racesWon;
            } else if (key == "input") {
                std::string t, what;
                if (!(words >> t >> what)) return fail("input needs a time and an action");
                auto kind = inputKind(what);
                if (!kind) return fail("unknown input '" + what + "'");
                r.inputs.push_back({std::stod(t), *kind});
            } else if (key == "expect") {
                anyExpect = true;
                std::string what;
                words >> what;
                std::string v;
                if (what == "winner") {
                    words >> expected.winner;
                } else if (what == "player_finish") {
                    words >> v;
                    expected.playerFinishStep = parseStep(v);
                } else if (what == "oponent_finish") {
                    words >> v;
                    expected.oponentFinishStep = parseStep(v);
                } else if (what == "ratings") {
                    while (words >> v) {
                        if (v == "none") continue;
                        int found = -1;
                        // Starts at 1 because "none" was skipped above: "perfect good" gives 3, 2,
                        // and "none" alone gives an empty list.
                        for (int i = 1; i < 4; ++i)
                            if (v == kRatingWords[i]) found = i;
                        if (found < 0) return fail("unknown rating '" + v + "'");
                        expected.ratings.push_back(found);
                    }
                } else if (what == "result_screen") {
                    words >> v;
                    expected.reachedResultScreen = v == "yes";
                } else if (what == "error_lines") {
                    words >> expected.errorLines;
                } else {
                    return fail("unknown expectation '" + what + "'");
                }
            } else {
                return fail("unknown keyword '" + key + "'");
            }
        } catch (const std::exception&) {
            return fail("bad number");
        }
    }
    if (anyExpect) r.expected = expected;
    return r;
}

std::optional<Replay> loadReplay(const std::string& path, std::string& error) {
    std::ifstream f(path);
    if (!f) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    return parseReplay(ss.str(), error);
}

// afterFrame runs after each frame that still has a player, and once more at the end, when the
// player may be gone, so the callback has to check for that.
ReplayOutcome runReplay(const Replay& replay, const std::function<void(Race&)>& afterFrame) {
    RaceSetup setup;
    setup.scene = replay.scene;
    setup.seed = replay.seed;
    setup.playerCar = replay.car;
    setup.racesWon = replay.racesWon;
    Race race(setup);
    ReplayOutcome out;
    if (!race.loaded) {
        out.winner = "scene did not load";
        return out;
    }
    // Read once up front, since the player goes away with the race scene.
    const float finishZ = race.player()->finishLineZ;
    const double step = engine::Time::kFixedStep;

    // One frame, watching both cars for the first frame in which each is past the line.
    auto frame = [&] {
        race.h.runFrames(1);
        MyPlayer* p = race.player();
        if (!p) return;
        if (afterFrame) afterFrame(race);
        // Strictly past the line, and only the first such frame counts; a car exactly on it has
        // not finished.
        if (!out.playerFinishStep && race.carZ() > finishZ) out.playerFinishStep = race.step();
        if (!out.oponentFinishStep && race.oponentZ() > finishZ) out.oponentFinishStep = race.step();
    };
    // Stops early if the race scene ends. A target already passed runs no frame, so an input
    // listed out of time order acts late, at once.
    auto runTo = [&](double seconds) {
        const long target = std::lround(seconds / step);
        while (race.step() < target && race.player()) frame();
    };
    // Inputs through the platform: a key is seen by the next frame, a tap presses on the
    // second frame (the release).
    auto pressKey = [&](engine::Key k) {
        race.h.platform().pressKey(k);
        frame();
    };
    auto tap = [&](engine::Vec2 at) {
        race.h.platform().touchDown(at);
        frame();
        race.h.platform().touchUp();
        frame();
    };

    for (const ReplayInput& in : replay.inputs) {
        MyPlayer* p = race.player();
        if (!p) break;
        const HudLayout& l = p->layout();
        switch (in.kind) {
            case InputKind::ShiftUp:
            case InputKind::ShiftDown: {
                // One step early, because pressKey runs the frame that sees the key: for 5.00 s
                // and a 0.02 s step, this stops at step 249 and the key acts in step 250.
                runTo(in.time - step);
                if (!race.player()) break;
                const float before = race.player()->shiftinfotimer;
                pressKey(in.kind == InputKind::ShiftUp ? engine::Key::Up : engine::Key::Down);
                // An upshift adds a rating only if the timer changed in the key's own frame;
                // otherwise shiftinfo could still hold the rating of an earlier shift.
                if (race.player() && in.kind == InputKind::ShiftUp &&
                    race.player()->shiftinfotimer != before)
                    out.ratings.push_back(race.player()->shiftinfo);
                break;
            }
            case InputKind::Pause:
                // Two steps early, as a tap takes two frames: for 9.00 s, touch down in step 449
                // and release in step 450.
                runTo(in.time - 2 * step);
                tap(l.pauseButton.center());
                break;
            case InputKind::Resume:
                runTo(in.time - 2 * step);
                tap(l.resumeButton.center());
                break;
            case InputKind::Restart:
                runTo(in.time - 2 * step);
                tap(l.restartButton.center());
                break;
            case InputKind::Quit:
                runTo(in.time - step);
                pressKey(engine::Key::Back);
                break;
            case InputKind::No:
                runTo(in.time - 2 * step);
                tap(l.noButton.center());
                break;
        }
    }
    // On to the result screen.
    const long limit = std::lround(60.0 / step);
    while (race.player() && race.step() < limit) frame();
    race.h.runUntilScene("TROPHEY", 1.0);
    out.reachedResultScreen = race.h.world().activeSceneName() == "TROPHEY";
    if (afterFrame) afterFrame(race);
    out.winner = race.winner();
    out.errorLines = race.h.errorCount();
    return out;
}

// Serves both as the expect lines of a recording and as the text of a failed comparison. A rating
// outside 0 to 3 is printed as "none" rather than read past the table.
std::string describe(const ReplayOutcome& o) {
    std::string s = "expect winner " + o.winner + "\n";
    s += "expect player_finish " + stepText(o.playerFinishStep) + "\n";
    s += "expect oponent_finish " + stepText(o.oponentFinishStep) + "\n";
    s += "expect ratings";
    if (o.ratings.empty()) s += " none";
    for (int r : o.ratings) s += std::string(" ") + kRatingWords[r >= 0 && r < 4 ? r : 0];
    s += "\nexpect result_screen ";
    s += o.reachedResultScreen ? "yes" : "no";
    s += "\nexpect error_lines " + std::to_string(o.errorLines) + "\n";
    return s;
}

// The header must bring its own # and line end. The rest is rebuilt from the parsed values, so
// other comments in the old file are not kept.
std::string writeReplay(const Replay& r, const ReplayOutcome& o, const std::string& header) {
    std::string s = header;
    s += "scene " + r.scene + "\nseed " + std::to_string(r.seed) + "\ncar " + std::to_string(r.car) +
         "\nraces_won " + std::to_string(r.racesWon) + "\n";
    for (const auto& in : r.inputs) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "input %.2f %s\n", in.time,
                      kInputWords[static_cast<int>(in.kind)]);
        s += buf;
    }
    return s + describe(o);
}

}  // namespace racetest
