// Replay files (race/replay_tape.h): any bytes are refused, or decode to a tape that
// encodes to a file which decodes to the same tape again, with its events in race-step
// order. Each input is tried twice: as a whole file (the header and its checks), and as a
// payload sealed in a valid header and checksum, so that the payload's reader is reached
// (the fuzzer would never guess the car model's fingerprint and a CRC-32 together).
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz_support.h"
#include "race/replay_tape.h"

namespace {

std::uint32_t crc32(std::span<const std::uint8_t> bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::uint8_t b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// "DRRP", this version, this car model, the length, the payload and its checksum.
std::vector<std::uint8_t> sealed(std::span<const std::uint8_t> payload) {
    std::vector<std::uint8_t> out = {'D', 'R', 'R', 'P', ReplayTape::kVersion};
    put32(out, carModelFingerprint());
    put32(out, static_cast<std::uint32_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    put32(out, crc32(payload));
    return out;
}

void decodeAndCheck(const std::vector<std::uint8_t>& bytes) {
    ReplayTape tape;
    tape.track = "untouched";
    if (decodeReplay(bytes, tape) != ReplayRefusal::None) {
        fuzz::check(tape.track == "untouched", "a refused file filled the tape");
        return;
    }
    for (std::size_t i = 1; i < tape.marks.size(); ++i)
        fuzz::check(tape.marks[i].step >= tape.marks[i - 1].step, "events run back in time");
    (void)tape.lastGo();
    (void)tape.find(ReplayEvent::FinishSeen);
    // Compared as bytes: a tape may hold NaN colours, which never compare equal.
    const std::vector<std::uint8_t> encoded = encodeReplay(tape);
    ReplayTape again;
    fuzz::check(decodeReplay(encoded, again) == ReplayRefusal::None, "an encoded tape is refused");
    fuzz::check(encodeReplay(again) == encoded, "an encoded tape does not read back the same");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Copies of exactly the input, so a read past either end is seen by ASan.
    const std::span<const std::uint8_t> input(data, size);
    decodeAndCheck(std::vector<std::uint8_t>(input.begin(), input.end()));
    decodeAndCheck(sealed(input));
    fuzz::resetLog();
    return 0;
}
