// Racing a tape again: the tape's events played in the game's own race scene, headless.
#include "rerace.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/scene/world.h"
#include "engine/testing/harness.h"
#include "game_scripts.h"
#include "progress/database.h"
#include "race/my_player.h"
#include "race/replay_session.h"
#include "race/replay_tape.h"
#include "tokens.h"

namespace {

const char* refusalCode(ReplayRefusal r) {
    switch (r) {
        case ReplayRefusal::NotAReplay: return "not_a_replay";
        case ReplayRefusal::OtherVersion: return "other_version";
        case ReplayRefusal::OtherFingerprint: return "other_fingerprint";
        case ReplayRefusal::Damaged: return "damaged";
        default: return "unreadable";
    }
}

RaceVerdict refuse(const char* reason, std::string why) {
    RaceVerdict v;
    v.reason = reason;
    v.error = std::move(why);
    return v;
}

bool isPress(ReplayEvent e) {
    return e == ReplayEvent::ShiftUp || e == ReplayEvent::ShiftDown || e == ReplayEvent::Pause ||
           e == ReplayEvent::Resume || e == ReplayEvent::Restart;
}

// Two of the player's presses closer than this many race steps (0.06 s) are faster than
// a finger: a tape written by a program, not a hand.
constexpr std::uint32_t kMinPressGap = 3;

engine::testing::Harness& harness() {
    static std::unique_ptr<engine::testing::Harness> h = [] {
        registerGameScripts();
        return std::make_unique<engine::testing::Harness>();
    }();
    return *h;
}

}  // namespace

int slipMilliseconds(double seconds) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.3f", seconds);
    return static_cast<int>(std::lround(std::strtod(buf, nullptr) * 1000.0));
}

double slipTenths(double kmh) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.1f", kmh);
    return std::strtod(buf, nullptr);
}

std::optional<RaceVerdict> readTape(std::span<const std::uint8_t> bytes, std::string& key) {
    ReplayTape tape;
    if (const ReplayRefusal r = decodeReplay(bytes, tape); r != ReplayRefusal::None)
        return refuse(refusalCode(r), std::string(refusalText(r)));
    // What the race depends on: the track, the car and its items, the opponent's strength
    // and every event. Not the date, the seed (never read on playback) or the paint.
    ReplayTape race;
    race.track = tape.track;
    race.player.carID = tape.player.carID;
    race.oponent.carID = tape.oponent.carID;
    race.items = tape.items;
    race.racesWon = tape.racesWon;
    race.marks = tape.marks;
    key = sha256Hex(encodeReplay(race));
    return std::nullopt;
}

RaceVerdict reraceTape(std::span<const std::uint8_t> bytes) {
    ReplayTape tape;
    if (const ReplayRefusal r = decodeReplay(bytes, tape); r != ReplayRefusal::None)
        return refuse(refusalCode(r), std::string(refusalText(r)));
    if (tape.player.carID < 0 || tape.player.carID >= Database::kCarCount)
        return refuse("impossible_car", "there is no car " + std::to_string(tape.player.carID));
    if (tape.track != Database::CITY && tape.track != Database::KANAL && tape.track != Database::TUNEL)
        return refuse("unreadable", "there is no track of that name");
    long lastPress = -1;
    for (const ReplayMark& m : tape.marks) {
        if (!isPress(m.event)) continue;
        if (lastPress >= 0 && m.step < static_cast<std::uint32_t>(lastPress) + kMinPressGap)
            return refuse("presses_too_close", "two presses " + std::to_string(m.step - lastPress) +
                                                   " steps apart, closer than a finger can make them");
        lastPress = m.step;
    }

    engine::testing::Harness& h = harness();
    ReplaySession::reset();
    ReplaySession::play(tape, "SHOWROOM");
    if (!h.loadScene(tape.track)) return refuse("unreadable", "the track did not load");
    CarFigures last;
    h.runUntil(
        [&] {
            const MyPlayer* p = engine::world().findScript<MyPlayer>();
            if (!p) return true;
            last = p->slip().figures();
            return false;
        },
        120.0);
    ReplaySession::reset();
    if (!last.finished()) return refuse("no_finish", "the run never reaches the line");
    RaceVerdict v;
    v.car = tape.player.carID;
    v.track = tape.track;
    v.etMs = slipMilliseconds(last.et[CarFigures::kFinish]);
    v.rtMs = slipMilliseconds(last.reaction);
    v.trapKmh = slipTenths(last.trapKmh);
    return v;
}

std::string verdictJson(const RaceVerdict& v) {
    nlohmann::json j;
    if (!v.timed()) j = {{"reason", v.reason}, {"error", v.error}};
    else j = {{"car", v.car}, {"track", v.track}, {"et_ms", v.etMs}, {"rt_ms", v.rtMs}, {"trap_kmh", v.trapKmh}};
    return j.dump();
}

RaceVerdict verdictFromJson(const std::string& text) {
    const auto j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) return refuse("rerace_failed", "the re-race gave no answer");
    RaceVerdict v;
    if (j.contains("reason")) {
        v.reason = j.value("reason", "rerace_failed");
        v.error = j.value("error", "");
        return v;
    }
    v.car = j.value("car", 0);
    v.track = j.value("track", "");
    v.etMs = j.value("et_ms", 0);
    v.rtMs = j.value("rt_ms", 0);
    v.trapKmh = j.value("trap_kmh", 0.0);
    return v;
}
