// What the re-race refuses: each break of a real race's tape, one at a time, and beside it
// the nearest change that is still a race (so that each check is seen to pass what it must).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>

#include "race/oponents.h"
#include "race/replay_session.h"
#include "race/rerace.h"
#include "race_fixture.h"
#include "replay.h"
#include "replay_drive.h"

namespace {

// The tape of the recorded clean win (CITY, car 0, no items, no wins), raced once.
const ReplayTape& raced() {
    // The lambda runs on the first call and its tape is kept for the calls after it, so the live
    // race is driven once. The tape is copied out before the last reset, because lastFinished()
    // hands out a pointer.
    static const ReplayTape tape = [] {
        std::string error;
        const auto replay = racetest::loadReplay(
            (std::filesystem::path(__FILE__).parent_path() / "replays" / "clean_win.replay").string(), error);
        EXPECT_TRUE(replay) << error;
        ReplaySession::reset();
        racetest::driveLive(*replay, 1.0 / 60.0);
        EXPECT_TRUE(ReplaySession::lastFinished());
        ReplayTape t = *ReplaySession::lastFinished();
        ReplaySession::reset();
        return t;
    }();
    return tape;
}

// nth counts from 0, and the decrement runs on marks of kind e alone, because && stops at the
// others. With nth = 1 the first match compares 1 with 0 and lowers it, and the second match is
// returned. A missing event fails the test but still returns 0, so the caller goes on with the
// first mark.
std::size_t indexOf(const ReplayTape& t, ReplayEvent e, int nth = 0) {
    for (std::size_t i = 0; i < t.marks.size(); ++i)
        if (t.marks[i].event == e && nth-- == 0) return i;
    ADD_FAILURE() << "no such event";
    return 0;
}

void erase(ReplayTape& t, ReplayEvent e) { t.marks.erase(t.marks.begin() + static_cast<long>(indexOf(t, e))); }

// Moves one event by `by` steps and keeps the marks in step order.
void move(ReplayTape& t, ReplayEvent e, long by, int nth = 0) {
    ReplayMark m = t.marks[indexOf(t, e, nth)];
    t.marks.erase(t.marks.begin() + static_cast<long>(indexOf(t, e, nth)));
    m.step = static_cast<std::uint32_t>(static_cast<long>(m.step) + by);
    // A binary search, so the marks must already be in step order. The moved mark goes after
    // others with the same step: with marks at 10, 20, 20 and 30, one moved to 20 lands just
    // before 30.
    const auto at = std::upper_bound(t.marks.begin(), t.marks.end(), m,
                                     [](const ReplayMark& a, const ReplayMark& b) { return a.step < b.step; });
    t.marks.insert(at, m);
}

// Two shift-downs in neutral during the countdown, `apart` steps apart: presses that change
// nothing of the race.
void pressesInNeutral(ReplayTape& t, std::uint32_t apart) {
    // The presses are placed by index straight after Controls, not by step, so the mark that
    // follows must not come before the second press. With Controls at step 100 and apart = 2, they
    // are at 110 and 112.
    const std::size_t at = indexOf(t, ReplayEvent::Controls) + 1;
    const std::uint32_t step = t.marks[at - 1].step + 10;
    t.marks.insert(t.marks.begin() + static_cast<long>(at), {{step, ReplayEvent::ShiftDown}, {step + apart, ReplayEvent::ShiftDown}});
}

// The opponent the race's line-up gives with `parts` unlocked for the player's car.
float lineUpPower(const ReplayTape& t, int parts) {
    // A fresh stream from the tape's own seed on each call, so calls on one unchanged tape start
    // from the same draws and differ in the number of parts.
    engine::RandomStream r = engine::RandomStream::fromState(t.seed[0], t.seed[1]);
    const std::vector<float> gains(static_cast<std::size_t>(parts), 5.0f);
    return Oponents::lineUp(r, t.player.carID, gains, t.racesWon).power;
}

// Each row changes a fresh copy of the raced tape and names the refusal it must get, with None for
// a change that is still a race. Several rows also adjust a second value, so that the refusal can
// be laid to one cause.
TEST(ReraceRefusal, EachBreakOfARealTapeIsRefusedForItsOwnReason) {
    using Change = std::function<void(ReplayTape&)>;
    // Under these rules presses two steps apart are refused and three pass; the default rules,
    // which a row gets when it gives none, let two pass.
    const ReraceRules service{.minPressGap = 3};
    const struct {
        const char* what;
        Change change;
        ReplayRefusal expected;
        ReraceRules rules = {};
        const char* why = "";  // a word of the reason, where two checks could refuse the break
    } cases[] = {
        {"the race as it ran", [](ReplayTape&) {}, ReplayRefusal::None},
        {"the race as it ran, for the service", [](ReplayTape&) {}, ReplayRefusal::None, service},
        // Tracks.
        {"another race track", [](ReplayTape& t) { t.track = "TUNEL"; }, ReplayRefusal::None},
        {"the result screen as the track", [](ReplayTape& t) { t.track = "TROPHEY"; }, ReplayRefusal::NotARaceTrack},
        // Cars.
        {"a player's car past the last", [](ReplayTape& t) { t.player.carID = 11; }, ReplayRefusal::ImpossibleCar},
        {"the opponent in car 10, never drawn", [](ReplayTape& t) { t.oponent.carID = 10; }, ReplayRefusal::ImpossibleCar},
        {"the opponent with decal 7", [](ReplayTape& t) { t.oponent.decal = 7; }, ReplayRefusal::ImpossibleCar},
        {"the opponent with a blower", [](ReplayTape& t) { t.oponent.blower = true; }, ReplayRefusal::ImpossibleCar},
        {"an opponent the seed did not draw",
         [](ReplayTape& t) { t.oponent.carID = (t.oponent.carID + 1) % 10; }, ReplayRefusal::ImpossibleCar},
        // Items.
        {"a decal of its own fitted", [](ReplayTape& t) { t.items = {"0030"}; }, ReplayRefusal::None},
        {"a decal of another car", [](ReplayTape& t) { t.items = {"0033"}; }, ReplayRefusal::ImpossibleItems},
        {"two decals", [](ReplayTape& t) { t.items = {"0010", "0020"}; }, ReplayRefusal::ImpossibleItems},
        {"the same part twice",
         [](ReplayTape& t) {
             t.items = {"3000", "3000"};
             t.player.power += 10.0f;
         },
         ReplayRefusal::ImpossibleItems},
        // Powers.
        {"a part with its gain and the opponent for one part unlocked",
         [](ReplayTape& t) {
             t.items = {"3000"};
             t.player.power += 5.0f;
             t.oponent.power = lineUpPower(t, 1);
         },
         ReplayRefusal::None},
        {"a part fitted and no gain", [](ReplayTape& t) { t.items = {"3000"}; }, ReplayRefusal::PowerDisagrees},
        {"a part fitted, its gain, and an opponent for no part unlocked",
         [](ReplayTape& t) {
             // The same fitted part and gain as in the passing row, but the opponent's power stays
             // as drawn for no parts. A fitted part must have been unlocked, so the line-up has to
             // reflect it.
             t.items = {"3000"};
             t.player.power += 5.0f;
         },
         ReplayRefusal::PowerDisagrees},
        {"the engine without its blower",
         [](ReplayTape& t) {
             t.items = {"4000"};
             t.player.power += 40.0f;
         },
         ReplayRefusal::PowerDisagrees},
        {"the player's power a step up",
         [](ReplayTape& t) { t.player.power = std::nextafter(t.player.power, 1e9f); }, ReplayRefusal::PowerDisagrees},
        {"the opponent's power a step down",
         [](ReplayTape& t) { t.oponent.power = std::nextafter(t.oponent.power, 0.0f); }, ReplayRefusal::PowerDisagrees},
        {"the opponent for all five parts unlocked", [](ReplayTape& t) { t.oponent.power = lineUpPower(t, 5); },
         ReplayRefusal::None},
        {"the opponent for six parts", [](ReplayTape& t) { t.oponent.power = lineUpPower(t, 6); },
         ReplayRefusal::PowerDisagrees},
        {"more wins than the opponent's strength", [](ReplayTape& t) { t.racesWon = 5; }, ReplayRefusal::PowerDisagrees},
        {"a power of NaN", [](ReplayTape& t) { t.player.power = std::nanf(""); }, ReplayRefusal::Damaged},
        {"a power of infinity", [](ReplayTape& t) { t.oponent.power = INFINITY; }, ReplayRefusal::Damaged},
        {"a power of 3e38", [](ReplayTape& t) { t.player.power = 3e38f; }, ReplayRefusal::PowerDisagrees},
        // The countdown.
        {"a stall of ten steps before SET: all from SET on later",
         [](ReplayTape& t) {
             // Shifting this and all later marks by the same amount lengthens one wait and keeps
             // the gaps after it. Ten steps pass, and the thirty of the next row are refused.
             for (std::size_t i = indexOf(t, ReplayEvent::Set); i < t.marks.size(); ++i) t.marks[i].step += 10;
         },
         ReplayRefusal::None},
        {"a stall of a third of a second before SET",
         [](ReplayTape& t) {
             for (std::size_t i = indexOf(t, ReplayEvent::Set); i < t.marks.size(); ++i) t.marks[i].step += 30;
         },
         ReplayRefusal::CountdownOffRules},
        {"SET ten steps early", [](ReplayTape& t) { move(t, ReplayEvent::Set, -10); }, ReplayRefusal::CountdownOffRules},
        {"GO twenty steps late",
         [](ReplayTape& t) {
             // The opponent's first gear moves along with GO, so the gap between them stays as
             // raced and the refusal is for the countdown.
             move(t, ReplayEvent::Go, 20);
             move(t, ReplayEvent::OppFirst, 20);
         },
         ReplayRefusal::CountdownOffRules},
        {"no READY", [](ReplayTape& t) { erase(t, ReplayEvent::Ready); }, ReplayRefusal::CountdownOffRules},
        {"no GO", [](ReplayTape& t) { erase(t, ReplayEvent::Go); }, ReplayRefusal::CountdownOffRules},
        {"the lights three steps into the race", [](ReplayTape& t) { t.marks[0].step = 3; },
         ReplayRefusal::CountdownOffRules},
        // The opponent's own events.
        {"the opponent's first gear a frame after GO", [](ReplayTape& t) { move(t, ReplayEvent::OppFirst, 3); },
         ReplayRefusal::None},
        {"the opponent's first gear half a second after GO", [](ReplayTape& t) { move(t, ReplayEvent::OppFirst, 25); },
         ReplayRefusal::OffRules, {}, "first gear"},
        {"the opponent never in gear", [](ReplayTape& t) { erase(t, ReplayEvent::OppFirst); }, ReplayRefusal::OffRules, {},
         "first gear"},
        {"the opponent braking before its line",
         [](ReplayTape& t) { move(t, ReplayEvent::OppBrake, -200); }, ReplayRefusal::OffRules},
        {"a restart without a false start",
         [](ReplayTape& t) {
             t.marks.insert(t.marks.begin() + static_cast<long>(indexOf(t, ReplayEvent::GoOff)),
                            {t.marks[indexOf(t, ReplayEvent::GoOff)].step, ReplayEvent::Restart});
         },
         ReplayRefusal::OffRules, {}, "restart"},
        // The line.
        {"seen past the line before reaching it: the claim waits for the car",
         [](ReplayTape& t) { move(t, ReplayEvent::FinishSeen, -30); }, ReplayRefusal::None},
        {"the launch's shift left out",
         [](ReplayTape& t) { erase(t, ReplayEvent::ShiftUp); }, ReplayRefusal::NeverFinishes},
        {"never seen past the line", [](ReplayTape& t) { erase(t, ReplayEvent::FinishSeen); },
         ReplayRefusal::NeverFinishes},
        // Presses.
        {"two presses two steps apart, for the game", [](ReplayTape& t) { pressesInNeutral(t, 2); }, ReplayRefusal::None},
        {"two presses two steps apart, for the service", [](ReplayTape& t) { pressesInNeutral(t, 2); },
         ReplayRefusal::PressesTooClose, service},
        {"two presses three steps apart, for the service", [](ReplayTape& t) { pressesInNeutral(t, 3); },
         ReplayRefusal::None, service},
        // What a race can be.
        {"the exit at the longest race's last step", [](ReplayTape& t) { t.marks.back().step = ReplayTape::kMaxStep; },
         ReplayRefusal::None},
        {"the exit a step past the longest race",
         [](ReplayTape& t) { t.marks.back().step = ReplayTape::kMaxStep + 1; }, ReplayRefusal::TooLong},
        {"GO at step 4e9",
         [](ReplayTape& t) {
             // Four billion still fits the 32-bit step, whose largest value is 4294967295, so the
             // steps grow without wrapping as long as they began below 294967296.
             for (std::size_t i = indexOf(t, ReplayEvent::Go); i < t.marks.size(); ++i) t.marks[i].step += 4000000000u;
         },
         ReplayRefusal::TooLong},
        {"more events than a race has",
         [](ReplayTape& t) {
             // The exit is set aside and put back last. The filling stops at kMaxMarks events, so
             // the exit makes one too many; each Pause takes the step of the mark before it, which
             // keeps the order.
             const ReplayMark last = t.marks.back();
             t.marks.pop_back();
             while (t.marks.size() < ReplayTape::kMaxMarks) t.marks.push_back({t.marks.back().step, ReplayEvent::Pause});
             t.marks.push_back(last);
         },
         ReplayRefusal::TooLong},
    };
    const RaceResult base = rerace(raced());
    ASSERT_TRUE(base.ok()) << base.why;
    for (const auto& c : cases) {
        ReplayTape t = raced();
        c.change(t);
        const RaceResult r = rerace(t, c.rules);
        EXPECT_EQ(r.refusal, c.expected) << c.what << ": " << r.why;
        EXPECT_EQ(r.why.empty(), c.expected == ReplayRefusal::None) << c.what;
        // Rows without a word hold an empty string, which find() meets at position 0, so this
        // check bears on the rows that name one.
        EXPECT_NE(r.why.find(c.why), std::string::npos) << c.what << ": " << r.why;
        if (c.expected != ReplayRefusal::None) {
            EXPECT_EQ(r.winner, "NOONE") << c.what << ": a refusal gives no verdict";
        }
    }
}

// A claim of the line made early, on a tape whose shifts were moved or forged, waits for the
// car: it cannot take the race from an opponent that gets there first.
TEST(ReraceRefusal, AClaimBeforeTheLineWaitsForTheCar) {
    // Drives a recorded loss live at 0.02 s a frame and races its tape again for the honest
    // figures. FinishSeen is then moved ahead of the opponent's line, and the verdict, the
    // player's crossing step and the line time must come out unchanged.
    std::string error;
    const auto replay =
        racetest::loadReplay((std::filesystem::path(__FILE__).parent_path() / "replays" / "loss.replay").string(), error);
    ASSERT_TRUE(replay) << error;
    ReplaySession::reset();
    racetest::driveLive(*replay, 0.02);
    ASSERT_TRUE(ReplaySession::lastFinished());
    const ReplayTape lost = *ReplaySession::lastFinished();
    const RaceResult honest = rerace(lost);
    ASSERT_TRUE(honest.ok()) << honest.why;
    ASSERT_EQ(honest.winner, "OPONENT");
    ASSERT_LT(honest.oponentCrossStep, honest.playerCrossStep);

    for (const long before : {1L, 60L, 400L}) {
        ReplayTape early = lost;
        // move() takes a difference, so the event's present step is subtracted from the wanted
        // one. If the opponent crosses at 2000 and the event stands at 2100, before = 60 gives
        // 2000 - 60 - 2100 = -160 and the event lands at 1940.
        move(early, ReplayEvent::FinishSeen, honest.oponentCrossStep - before - early.marks[indexOf(early, ReplayEvent::FinishSeen)].step);
        const RaceResult r = rerace(early);
        ASSERT_TRUE(r.ok()) << r.why;
        EXPECT_EQ(r.winner, "OPONENT") << "claimed " << before << " steps before the opponent's line";
        EXPECT_EQ(r.playerCrossStep, honest.playerCrossStep);
        EXPECT_EQ(r.lineSeconds, honest.lineSeconds);
    }
}

// The stored form: what the decoder refuses comes back as the same refusal from rerace.
std::uint32_t crc32(const std::vector<std::uint8_t>& bytes) {
    // The common CRC-32: the register starts with all bits set and is inverted at the end, so an
    // empty input gives 0. It must match the codec's checksum, or a resealed file would be refused
    // for that instead of for its change.
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::uint8_t b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

// The file with its payload changed by `change` and sealed again (length and checksum).
std::vector<std::uint8_t> resealed(std::vector<std::uint8_t> file, const std::function<void(std::vector<std::uint8_t>&)>& change) {
    // A file is 13 header bytes, the payload and 4 checksum bytes, with the payload length in
    // header bytes 9 to 12. Input shorter than 17 bytes would put the iterators out of range.
    constexpr std::size_t kHeader = 13;
    std::vector<std::uint8_t> payload(file.begin() + kHeader, file.end() - 4);
    change(payload);
    file.resize(kHeader);
    // The length is written lowest byte first, as the checksum is below: a payload of 300 bytes
    // gives 2C 01 00 00.
    for (int i = 0; i < 4; ++i) file[9 + i] = static_cast<std::uint8_t>(payload.size() >> (8 * i));
    file.insert(file.end(), payload.begin(), payload.end());
    const std::uint32_t c = crc32(payload);
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<std::uint8_t>(c >> (8 * i)));
    return file;
}

TEST(ReraceRefusal, TheStoredFormIsRefusedAsTheDecoderRefusesIt) {
    const std::vector<std::uint8_t> good = encodeReplay(raced());
    ASSERT_TRUE(rerace(good).ok());
    // The last mark is the exit: a delta of one byte (under 128 steps after the mark before)
    // and its kind. The delta becomes 2^64 - 1, which wraps the sum to a step before the last.
    const std::uint32_t before = raced().marks[raced().marks.size() - 2].step;
    // Step deltas are stored seven bits to a byte, so 127 is the largest that takes one byte. With
    // a longer delta, the cut below would leave part of it behind.
    ASSERT_LT(raced().marks.back().step - before, 128u);
    std::vector<std::uint8_t> wrap(10);
    const std::uint64_t delta = std::numeric_limits<std::uint64_t>::max();  // adds -1: back in time
    // Seven bits a byte, lowest first, with the top bit set on all but the last to say that more
    // follow. Of the 64 set bits, nine bytes hold 63 as FF and the tenth holds the last as 01.
    for (std::size_t i = 0; i < 10; ++i) wrap[i] = static_cast<std::uint8_t>((delta >> (7 * i)) & 0x7F) | (i < 9 ? 0x80 : 0);
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        ReplayRefusal expected;
    } cases[] = {
        {"a byte of the payload changed", [&] {
             auto b = good;
             // Byte 20 lies past the 13-byte header, in the payload, and the file is not sealed
             // again, so the stored checksum no longer matches.
             b[20] ^= 0x40;
             return b;
         }(), ReplayRefusal::Damaged},
        {"another version", [&] {
             auto b = good;
             // A header byte, which the checksum does not cover, so the refusal is for the version
             // and not for damage.
             ++b[4];
             return b;
         }(), ReplayRefusal::OtherVersion},
        {"another car model", [&] {
             auto b = good;
             b[6] ^= 1;
             return b;
         }(), ReplayRefusal::OtherFingerprint},
        {"a step delta that wraps the sum back in time",
         resealed(good,
                  [&](std::vector<std::uint8_t>& p) {
                      // The payload ends with the delta byte and the kind byte. The first is cut
                      // out and the ten new bytes go in before the kind; since resealed() renews
                      // length and checksum, the refusal has to come from the step going back.
                      p.erase(p.end() - 2);
                      p.insert(p.end() - 1, wrap.begin(), wrap.end());
                  }),
         ReplayRefusal::Damaged},
    };
    for (const auto& c : cases) {
        const RaceResult r = rerace(c.bytes);
        EXPECT_EQ(r.refusal, c.expected) << c.what;
        EXPECT_FALSE(r.why.empty()) << c.what;
        ReplayTape out;
        EXPECT_EQ(decodeReplay(c.bytes, out), c.expected) << c.what << ": refused by the decoder itself";
    }
    // Powers no car has, refused when the file is read (at the end of either range, a power is read).
    for (const float power : {std::nanf(""), INFINITY, -INFINITY, 3e38f, 0.0f, -1.0f, 10000.5f}) {
        for (const bool ofPlayer : {true, false}) {
            // One car gets the bad power and the other keeps its own, so both fields are checked.
            // In the table of the first test a tape in memory with 3e38 is refused as
            // PowerDisagrees; the stored one is already refused on reading, as Damaged.
            ReplayTape t = raced();
            (ofPlayer ? t.player : t.oponent).power = power;
            ReplayTape out;
            EXPECT_EQ(decodeReplay(encodeReplay(t), out), ReplayRefusal::Damaged) << power << (ofPlayer ? " player" : " opponent");
        }
    }
    ReplayTape strongest = raced();
    // The upper bound is included: 10000 is read, while 10000.5 above is refused.
    strongest.player.power = strongest.oponent.power = 10000.0f;
    ReplayTape out;
    EXPECT_EQ(decodeReplay(encodeReplay(strongest), out), ReplayRefusal::None) << "the largest power read";
}

}  // namespace
