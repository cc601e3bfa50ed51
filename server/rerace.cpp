// Racing a tape again with the race's own one call (race/rerace.h): no scene, no engine
// state, so any number of workers race at once on threads of this process.
#include "rerace.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "race/rerace.h"
#include "race/replay_tape.h"
#include "tokens.h"

namespace {

const char* refusalCode(ReplayRefusal r) {
    switch (r) {
        case ReplayRefusal::None: return "";
        case ReplayRefusal::NotAReplay: return "not_a_replay";
        case ReplayRefusal::OtherVersion: return "other_version";
        case ReplayRefusal::OtherFingerprint: return "other_fingerprint";
        case ReplayRefusal::Damaged: return "damaged";
        case ReplayRefusal::Unreadable: return "unreadable";
        case ReplayRefusal::NotARaceTrack: return "not_a_track";
        case ReplayRefusal::ImpossibleCar: return "impossible_car";
        case ReplayRefusal::ImpossibleItems: return "impossible_items";
        case ReplayRefusal::PowerDisagrees: return "power";
        case ReplayRefusal::CountdownOffRules: return "countdown";
        case ReplayRefusal::OffRules: return "off_rules";
        case ReplayRefusal::NeverFinishes: return "no_finish";
        case ReplayRefusal::PressesTooClose: return "presses_too_close";
        case ReplayRefusal::TooLong: return "too_long";
    }
    return "unreadable";
}

RaceVerdict refuse(const char* reason, std::string why) {
    RaceVerdict v;
    v.reason = reason;
    v.error = std::move(why);
    return v;
}

// Two of the player's presses closer than this many race steps (0.06 s) are faster than
// a finger: a tape written by a program, not a hand.
constexpr std::uint32_t kMinPressGap = 3;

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
    race.player.power = tape.player.power;
    race.oponent.power = tape.oponent.power;
    key = sha256Hex(encodeReplay(race));
    return std::nullopt;
}

RaceVerdict reraceTape(std::span<const std::uint8_t> bytes) {
    ReplayTape tape;
    if (const ReplayRefusal r = decodeReplay(bytes, tape); r != ReplayRefusal::None)
        return refuse(refusalCode(r), std::string(refusalText(r)));
    ReraceRules rules;
    rules.minPressGap = kMinPressGap;
    const RaceResult r = rerace(tape, rules);
    if (!r.ok()) return refuse(refusalCode(r.refusal), r.why);
    const CarFigures f = r.playerFigures();
    if (!f.finished()) return refuse("no_finish", "the run never reaches the line");
    RaceVerdict v;
    v.car = tape.player.carID;
    v.track = tape.track;
    v.etMs = slipMilliseconds(f.et[CarFigures::kFinish]);
    v.rtMs = slipMilliseconds(f.reaction);
    v.trapKmh = slipTenths(f.trapKmh);
    return v;
}
