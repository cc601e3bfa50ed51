// What a tape must be before its race is run again: a race track, cars and items that can
// exist, the powers the car, its items and the line-up give, the rules' countdown, the
// opponent's start where the race makes it, and steps and counts within a race.
#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <vector>

#include "car/car_power.h"
#include "engine/core/game_time.h"
#include "progress/items.h"
#include "race/oponents.h"
#include "race/race_rules.h"
#include "race/rerace.h"

namespace {

// Steps one frame may hold at most (a stall is cut to kMaxFrameTime), and one for the phase
// of the fixed steps within the frames: how late a timed stage can be noted.
constexpr long kFrameSlack = static_cast<long>(engine::Time::kMaxFrameTime / engine::Time::kFixedStep) + 2;

long stepsOf(float seconds) { return std::lround(seconds / engine::Time::kFixedStep); }

struct Check {
    ReplayRefusal refusal = ReplayRefusal::None;
    std::string why;
    bool fail(ReplayRefusal r, std::string w) {
        refusal = r;
        why = std::move(w);
        return false;
    }
};

bool raceTrack(const ReplayTape& t, Check& c) {
    static constexpr std::string_view kTracks[] = {"CITY", "CANAL", "TUNEL"};
    if (std::find(std::begin(kTracks), std::end(kTracks), t.track) != std::end(kTracks)) return true;
    return c.fail(ReplayRefusal::NotARaceTrack, "the track " + t.track + " is not a race track");
}

bool bounded(const ReplayTape& t, Check& c) {
    if (t.marks.size() > ReplayTape::kMaxMarks || t.items.size() > ReplayTape::kMaxItems)
        return c.fail(ReplayRefusal::TooLong, "more events or items than a race has");
    std::uint32_t last = 0;
    for (const ReplayMark& m : t.marks) {
        if (m.step > ReplayTape::kMaxStep) return c.fail(ReplayRefusal::TooLong, "an event past the longest race");
        if (m.step < last || m.event >= ReplayEvent::Count)
            return c.fail(ReplayRefusal::Damaged, "events out of order or of no kind");
        last = m.step;
    }
    for (float power : {t.player.power, t.oponent.power})
        if (!(power > 0.0f && std::isfinite(power))) return c.fail(ReplayRefusal::Damaged, "a power no car has");
    return true;
}

// The catalogue's records of one car, made once.
const std::vector<GameItem>& catalogue(int car) {
    static const std::array<std::vector<GameItem>, Database::kCarCount> all = [] {
        std::array<std::vector<GameItem>, Database::kCarCount> a;
        const Items items;
        for (int i = 0; i < Database::kCarCount; ++i) a[static_cast<std::size_t>(i)] = items.getAllItems(i);
        return a;
    }();
    return all[static_cast<std::size_t>(car)];
}

bool cars(const ReplayTape& t, Check& c) {
    const ReplayCar& p = t.player;
    if (p.carID < 0 || p.carID >= Database::kCarCount) return c.fail(ReplayRefusal::ImpossibleCar, "no such player's car");
    // Only what the line-up can draw (race/oponents.cpp).
    const ReplayCar& o = t.oponent;
    if (o.carID < 0 || o.carID > 9 || o.decal < 0 || o.decal > 6 || o.spoiler < 0 || o.spoiler > 5 || o.blower)
        return c.fail(ReplayRefusal::ImpossibleCar, "an opponent the line-up cannot draw");
    return true;
}

// The items' records, or a refusal: each is the car's, none twice, one of each single kind.
bool items(const ReplayTape& t, std::vector<const GameItem*>& fitted, Check& c) {
    const std::vector<GameItem>& all = catalogue(t.player.carID);
    for (const std::string& id : t.items) {
        const auto it = std::find_if(all.begin(), all.end(), [&](const GameItem& g) { return g.itemID == id; });
        if (it == all.end()) return c.fail(ReplayRefusal::ImpossibleItems, "the item " + id + " is not this car's");
        for (const GameItem* f : fitted)
            if (f->itemID == id || (!it->multipleType && f->type == it->type))
                return c.fail(ReplayRefusal::ImpossibleItems, "two items of the kind " + it->type);
        fitted.push_back(&*it);
    }
    return true;
}

bool powers(const ReplayTape& t, const std::vector<const GameItem*>& fitted, Check& c) {
    // The player's: the car's base power and the gain of each fitted engine and part, in the
    // order the car was built with them.
    float power = CarPower::CarPowerHP(t.player.carID);
    int parts = 0;
    bool blower = false;
    for (const GameItem* g : fitted) {
        if (g->type == "engine") blower = true;
        if (g->type == "parts") ++parts;
        if (g->type == "engine" || g->type == "parts") power += g->performanceGain;
    }
    if (power != t.player.power || blower != t.player.blower)
        return c.fail(ReplayRefusal::PowerDisagrees, "the player's power is not what the car and its items give");

    // The opponent's: the line-up drawn from the race's own stream, for some number of parts
    // unlocked for the player's car (at least those fitted).
    for (int unlocked = parts; unlocked <= static_cast<int>(Items::performanceGain_3.size()); ++unlocked) {
        engine::RandomStream r = engine::RandomStream::fromState(t.seed[0], t.seed[1]);
        const std::span<const float> gains(Items::performanceGain_3.data(), static_cast<std::size_t>(unlocked));
        const CarParameters o = Oponents::lineUp(r, t.player.carID, gains, t.racesWon);
        if (o.carID != t.oponent.carID || !(o.carColor == t.oponent.color) || o.decal != t.oponent.decal ||
            o.spoiler != t.oponent.spoiler)
            return c.fail(ReplayRefusal::ImpossibleCar, "an opponent that the race's line-up did not draw");
        if (o.power == t.oponent.power) return true;
    }
    return c.fail(ReplayRefusal::PowerDisagrees, "the opponent's power is not what the line-up gives");
}

// The countdown of the GO that counted (the last): its stages in order, each the rules'
// steps after the one before (a frame late at most), and the first one at the race's start.
bool countdown(const ReplayTape& t, Check& c) {
    const auto& m = t.marks;
    if (m.empty() || m[0].event != ReplayEvent::Lights || m[0].step != 0)
        return c.fail(ReplayRefusal::CountdownOffRules, "the race does not start with its countdown");
    long at = -1;
    for (long i = static_cast<long>(m.size()) - 1; i >= 0; --i)
        if (m[static_cast<std::size_t>(i)].event == ReplayEvent::Go) {
            at = i;
            break;
        }
    if (at < 0) return c.fail(ReplayRefusal::CountdownOffRules, "the race has no GO");
    // From GO back to its Lights: each stage the nearest before the one after it.
    for (int stage = 5; stage >= 1; --stage) {
        const std::uint32_t later = m[static_cast<std::size_t>(at)].step;
        long i = at - 1;
        while (i >= 0 && m[static_cast<std::size_t>(i)].event != raceRules::kCountdown[stage - 1]) --i;
        if (i < 0) return c.fail(ReplayRefusal::CountdownOffRules, "the countdown lacks a stage");
        const long gap = static_cast<long>(later) - static_cast<long>(m[static_cast<std::size_t>(i)].step);
        const long rule = stepsOf(raceRules::kCountdownWait[stage]);
        if (gap < rule - 1 || gap > rule + kFrameSlack)
            return c.fail(ReplayRefusal::CountdownOffRules, "a countdown stage " + std::to_string(gap) +
                                                                 " steps after the one before; the rules say " +
                                                                 std::to_string(rule));
        at = i;
    }
    return true;
}

// The opponent takes first gear once after every GO, within a frame of it.
bool oponentStarts(const ReplayTape& t, Check& c) {
    long go = -1;
    bool started = true;
    for (const ReplayMark& mk : t.marks) {
        if (mk.event == ReplayEvent::Go) {
            if (!started) break;
            go = mk.step;
            started = false;
        } else if (mk.event == ReplayEvent::OppFirst) {
            if (started || static_cast<long>(mk.step) - go > kFrameSlack)
                return c.fail(ReplayRefusal::OffRules, "the opponent takes first gear where no GO lets it");
            started = true;
        }
    }
    if (!started) return c.fail(ReplayRefusal::OffRules, "the opponent never takes first gear after a GO");
    return true;
}

bool presses(const ReplayTape& t, std::uint32_t minGap, Check& c) {
    if (minGap == 0) return true;
    long last = -1;
    for (const ReplayMark& mk : t.marks) {
        if (mk.event != ReplayEvent::ShiftUp && mk.event != ReplayEvent::ShiftDown) continue;
        if (last >= 0 && static_cast<long>(mk.step) - last < static_cast<long>(minGap))
            return c.fail(ReplayRefusal::PressesTooClose, "two presses " + std::to_string(mk.step - last) + " steps apart");
        last = mk.step;
    }
    return true;
}

}  // namespace

ReplayRefusal checkTape(const ReplayTape& tape, const ReraceRules& rules, std::string* why) {
    Check c;
    std::vector<const GameItem*> fitted;
    (void)(bounded(tape, c) && raceTrack(tape, c) && cars(tape, c) && items(tape, fitted, c) &&
           (!rules.checkPowers || powers(tape, fitted, c)) && countdown(tape, c) && oponentStarts(tape, c) &&
           presses(tape, rules.minPressGap, c));
    if (why) *why = c.why;
    return c.refusal;
}
