/*
 * Turns a race tape into a checksummed byte string and back, and hashes the car model so that a
 * tape is replayed only by the model that recorded it. Encoding builds the payload in one Writer,
 * then wraps it in a second one with header and checksum. Decoding goes the other way through
 * Reader: magic, version, fingerprint, length and checksum are settled before a payload field is
 * parsed. The field order is written nowhere in the bytes, so encodeReplay and decodeReplay must
 * change together, along with kVersion.
 */
#include "race/replay_tape.h"

#include <array>
#include <bit>
#include <cstring>

#include "car/air_resistance.h"
#include "car/car_engine.h"
#include "car/car_power.h"
#include "engine/core/game_time.h"
#include "progress/items.h"

namespace {

constexpr std::array<std::uint8_t, 4> kMagic = {'D', 'R', 'R', 'P'};
// 13 bytes, so a stored replay is 13 + payload + 4 bytes long.
constexpr std::size_t kHeader = 4 + 1 + 4 + 4;  // magic, version, fingerprint, length
constexpr std::size_t kMaxPayload = 1u << 20;   // far past any race; guards the length field
constexpr float kMaxPower = 10000.0f;           // HP; twenty times the strongest car

// Table-driven CRC-32 in the reflected form: the low bit goes first, so the register shifts right.
// Empty input gives 0, because the starting value and the final XOR cancel out.
std::uint32_t crc32(std::span<const std::uint8_t> bytes) {
    // Built on the first call and then only read; the language makes this initialisation
    // thread-safe.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::uint8_t b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

class Writer {
public:
    std::vector<std::uint8_t> out;
    void byte(std::uint8_t b) { out.push_back(b); }
    void u32(std::uint32_t v) {
        // Shifting, rather than copying memory, fixes the low byte first whatever the host's byte
        // order.
        for (int i = 0; i < 4; ++i) byte(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void u64(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) byte(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    // Seven bits a byte, lowest group first, with the top bit set on each byte but the last. 300
    // becomes AC 02: its low seven bits are 2C, plus 80, and 300 >> 7 is 2.
    void varint(std::uint64_t v) {
        while (v >= 0x80) {
            byte(static_cast<std::uint8_t>(v | 0x80));
            v >>= 7;
        }
        byte(static_cast<std::uint8_t>(v));
    }
    // Zigzag keeps small negative numbers short: 0, -1, 1, -2 become 0, 1, 2, 3. The right shift
    // of a negative value copies the sign, giving all ones to flip the bits with. Without it, a
    // decal of -1 would take ten bytes instead of one.
    void sint(std::int64_t v) { varint((static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63)); }
    // The bit pattern is stored, so a power comes back exactly and can later be compared with ==.
    void f32(float f) { u32(std::bit_cast<std::uint32_t>(f)); }
    void text(std::string_view s) {
        varint(s.size());
        out.insert(out.end(), s.begin(), s.end());
    }
    // Reader::car() must read these fields in the same order and widths.
    void car(const ReplayCar& c) {
        sint(c.carID);
        f32(c.color.r), f32(c.color.g), f32(c.color.b), f32(c.color.a);
        sint(c.decal);
        sint(c.spoiler);
        byte(c.blower ? 1 : 0);
        f32(c.power);
    }
};

// Reads within its span; any read past the end sets `bad` and gives zeros.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> b) : b_(b) {}
    // Stays set once set, so a caller may read several fields and test it once, before trusting
    // their values.
    bool bad = false;
    bool atEnd() const { return pos_ == b_.size(); }
    std::uint8_t byte() {
        // pos_ does not move on a failed read, so it never exceeds the span's size; text() relies
        // on this when it subtracts.
        if (pos_ >= b_.size()) {
            bad = true;
            return 0;
        }
        return b_[pos_++];
    }
    std::uint32_t u32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(byte()) << (8 * i);
        return v;
    }
    std::uint64_t u64() {
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(byte()) << (8 * i);
        return v;
    }
    std::uint64_t varint() {
        std::uint64_t v = 0;
        // Ten bytes at most, at shifts 0 to 63; a tenth byte that still asks for more is refused.
        // At the end of the span byte() gives 0, which has no continuation bit, so the loop stops
        // there with `bad` set.
        for (int shift = 0; shift < 64; shift += 7) {
            const std::uint8_t b = byte();
            v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) return v;
        }
        bad = true;
        return 0;
    }
    std::int64_t sint() {
        const std::uint64_t v = varint();
        // Undoes the zigzag: 3 gives 1 ^ -1, which is -2.
        return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
    }
    // The range is tested on the 64-bit value, before the cast could fold a large number into
    // range. An out-of-range value is still returned, so `bad` must be checked before it is used.
    int small(std::int64_t lo, std::int64_t hi) {
        const std::int64_t v = sint();
        if (v < lo || v > hi) bad = true;
        return static_cast<int>(v);
    }
    float f32() { return std::bit_cast<float>(u32()); }
    std::string text(std::size_t max) {
        const std::uint64_t n = varint();
        // Compared with the bytes left, not by adding n to pos_, which a huge n could wrap. The
        // test comes before the string is allocated.
        if (n > max || n > b_.size() - pos_) {
            bad = true;
            return {};
        }
        std::string s(reinterpret_cast<const char*>(b_.data() + pos_), n);
        pos_ += n;
        return s;
    }
    ReplayCar car() {
        ReplayCar c;
        c.carID = small(0, 10);
        // Braces guarantee left-to-right evaluation, so the four reads match the order r, g, b, a;
        // function-call parentheses would not.
        c.color = {f32(), f32(), f32(), f32()};
        c.decal = small(-1, 100);
        c.spoiler = small(-1, 100);
        c.blower = byte() != 0;
        // Any bit pattern passes here, NaN included; decodeReplay checks the range.
        c.power = f32();
        return c;
    }

private:
    std::span<const std::uint8_t> b_;
    std::size_t pos_ = 0;
};

// FNV-1a, 32 bits: each byte is XORed in, then multiplied, wrapping modulo 2^32. The result
// depends on the order of the add() calls, so reordering them refuses existing tapes just as a
// changed constant does.
struct Fnv {
    std::uint32_t h = 2166136261u;
    void add(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            h ^= (v >> (8 * i)) & 0xFF;
            h *= 16777619u;
        }
    }
    void add(float f) { add(std::bit_cast<std::uint32_t>(f)); }
    template <std::size_t N>
    void add(const std::array<float, N>& a) {
        for (float f : a) add(f);
    }
};

}  // namespace

// `from` is an index into marks, while the result is a race step, so the result cannot be passed
// back in to continue a search.
long ReplayTape::find(ReplayEvent kind, std::size_t from) const {
    for (std::size_t i = from; i < marks.size(); ++i)
        if (marks[i].event == kind) return marks[i].step;
    return -1;
}

// Searches from the back, since a restart after a false start can leave more than one GO on the
// tape.
long ReplayTape::lastGo() const {
    for (auto it = marks.rbegin(); it != marks.rend(); ++it)
        if (it->event == ReplayEvent::Go) return it->step;
    return -1;
}

std::uint32_t carModelFingerprint() {
    static const std::uint32_t value = [] {
        Fnv f;
        f.add(engine::Time::kFixedStep);
        for (int car = 0; car <= 10; ++car) f.add(CarPower::CarPowerHP(car));
        const CarTransmission ct;
        for (int gear = 0; gear <= 8; ++gear) f.add(ct.GetGearRatio(gear));
        // A full-throttle run up and down the gears: engine speed and torque on each step.
        CarEngine ce;
        float speed = 0.0f;
        for (int i = 0; i < 700; ++i) {
            // Gears 1 to 7, a hundred steps each, with the throttle off for the last five of every
            // fifty. Step 145, for example, is in gear 2 with no gas, so both throttle states
            // enter the hash in each gear.
            const int gear = 1 + (i / 100);
            const bool gas = (i % 50) < 45;
            const float rpm = ce.GetRpmFlywheel(speed, gas, gear, 100.0f);
            f.add(rpm);
            f.add(ce.GetTorque(rpm, gas, gear));
            f.add(ce.GetRpmFromWheel(speed, gear));
            speed += 0.35f;
        }
        const AirResistance air;
        for (int kmh = 0; kmh <= 400; kmh += 5) f.add(air.GetAirResistanceN(static_cast<float>(kmh)));
        f.add(Items::performanceGain_0);
        f.add(Items::performanceGain_1);
        f.add(Items::performanceGain_2);
        f.add(Items::performanceGain_3);
        f.add(Items::performanceGain_4);
        return f.h;
    }();
    return value;
}

std::vector<std::uint8_t> encodeReplay(const ReplayTape& t) {
    // The payload is built apart because its length has to be written ahead of it.
    Writer p;
    p.sint(t.when);
    p.text(t.track);
    p.u64(t.seed[0]);
    p.u64(t.seed[1]);
    p.sint(t.racesWon);
    p.car(t.player);
    p.car(t.oponent);
    p.varint(t.items.size());
    for (const auto& id : t.items) p.text(id);
    p.varint(t.marks.size());
    std::uint32_t last = 0;
    for (const ReplayMark& m : t.marks) {
        // Only the difference is stored: steps 0, 180, 185 become 0, 180, 5, which take 1, 2 and 1
        // bytes. A step lower than the one before would wrap to a huge delta, and decodeReplay
        // refuses the sum.
        p.varint(m.step - last);  // marks are in race-step order
        p.byte(static_cast<std::uint8_t>(m.event));
        last = m.step;
    }

    Writer w;
    w.out.reserve(kHeader + p.out.size() + 4);
    w.out.insert(w.out.end(), kMagic.begin(), kMagic.end());
    w.byte(ReplayTape::kVersion);
    w.u32(carModelFingerprint());
    w.u32(static_cast<std::uint32_t>(p.out.size()));
    w.out.insert(w.out.end(), p.out.begin(), p.out.end());
    // Covers the payload alone; the header fields are each compared on their own when decoding.
    w.u32(crc32(p.out));
    // w.out is a member, not a local variable, so without the move it would be copied.
    return std::move(w.out);
}

ReplayRefusal decodeReplay(std::span<const std::uint8_t> bytes, ReplayTape& out) {
    // The size test must come first, or memcmp could read past a short input.
    if (bytes.size() < kMagic.size() || std::memcmp(bytes.data(), kMagic.data(), kMagic.size()) != 0)
        return ReplayRefusal::NotAReplay;
    Reader h(bytes.subspan(kMagic.size()));
    const std::uint8_t version = h.byte();
    const std::uint32_t fingerprint = h.u32();
    const std::uint32_t length = h.u32();
    // Tested before the version, because a cut header reads as zeros and would otherwise be
    // reported as another version.
    if (h.bad) return ReplayRefusal::Damaged;
    if (version != ReplayTape::kVersion) return ReplayRefusal::OtherVersion;
    if (fingerprint != carModelFingerprint()) return ReplayRefusal::OtherFingerprint;
    // The size must match exactly: a length of 100 needs 117 bytes, so trailing bytes are refused
    // too. Both subspan calls below depend on this.
    if (length > kMaxPayload || bytes.size() != kHeader + length + 4) return ReplayRefusal::Damaged;
    const auto payload = bytes.subspan(kHeader, length);
    Reader crc(bytes.subspan(kHeader + length));
    if (crc.u32() != crc32(payload)) return ReplayRefusal::Damaged;

    Reader r(payload);
    ReplayTape t;
    t.when = r.sint();
    t.track = r.text(32);
    t.seed[0] = r.u64();
    t.seed[1] = r.u64();
    t.racesWon = r.small(0, 1 << 30);
    t.player = r.car();
    t.oponent = r.car();
    if (r.bad) return ReplayRefusal::Damaged;
    // A power the car model cannot take (NaN, infinite, past any car) is no race's.
    for (float power : {t.player.power, t.oponent.power})
        if (!(power > 0.0f && power <= kMaxPower)) return ReplayRefusal::Damaged;
    const std::uint64_t items = r.varint();
    // A coarse limit for parsing only; checkTape applies the tighter kMaxItems.
    if (items > 64) return ReplayRefusal::Damaged;
    for (std::uint64_t i = 0; i < items && !r.bad; ++i) t.items.push_back(r.text(64));
    const std::uint64_t marks = r.varint();
    // Also keeps the reserve below in proportion to the bytes really present.
    if (marks > length) return ReplayRefusal::Damaged;  // each mark takes two bytes or more
    t.marks.reserve(marks);
    std::uint64_t step = 0;
    for (std::uint64_t i = 0; i < marks && !r.bad; ++i) {
        // Each delta is bounded before it is added, so the sum cannot wrap and run back in time.
        const std::uint64_t delta = r.varint();
        if (delta > UINT32_MAX || step + delta > UINT32_MAX) return ReplayRefusal::Damaged;
        step += delta;
        const std::uint8_t kind = r.byte();
        // Count itself is refused, so the cast below gives a named event.
        if (kind >= static_cast<std::uint8_t>(ReplayEvent::Count)) return ReplayRefusal::Damaged;
        t.marks.push_back({static_cast<std::uint32_t>(step), static_cast<ReplayEvent>(kind)});
    }
    // Payload bytes left over mean that the fields were not laid out as read here, even though the
    // checksum matched.
    if (r.bad || !r.atEnd() || t.track.empty()) return ReplayRefusal::Damaged;
    out = std::move(t);
    return ReplayRefusal::None;
}

std::string_view refusalText(ReplayRefusal r) {
    switch (r) {
        case ReplayRefusal::None: return "";
        case ReplayRefusal::NotAReplay: return "not a replay file";
        case ReplayRefusal::OtherVersion: return "made by another version of the game";
        case ReplayRefusal::OtherFingerprint: return "recorded with other car settings";
        case ReplayRefusal::Damaged: return "the file is damaged or cut short";
        case ReplayRefusal::Unreadable: return "the file cannot be read";
        case ReplayRefusal::NotARaceTrack: return "the track is not a race track";
        case ReplayRefusal::ImpossibleCar: return "a car no race can have";
        case ReplayRefusal::ImpossibleItems: return "items that cannot be fitted to the car";
        case ReplayRefusal::PowerDisagrees: return "a power that the car and its items do not give";
        case ReplayRefusal::CountdownOffRules: return "a countdown that is not the race's";
        case ReplayRefusal::OffRules: return "an event where no race makes it";
        case ReplayRefusal::NeverFinishes: return "the player's car never reaches the line";
        case ReplayRefusal::PressesTooClose: return "presses closer together than a player makes them";
        case ReplayRefusal::TooLong: return "longer than a race can be";
    }
    // Reached only by a value outside the enumeration, since each enumerator has its case.
    return "";
}
