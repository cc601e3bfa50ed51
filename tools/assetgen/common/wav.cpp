/*
 * Builds a mono 16-bit WAV file in memory and writes it in one go. The put helpers append
 * little-endian bytes to one vector, so the order of calls in writeWav is the file layout: a
 * 44-byte header, then the samples.
 */
#include "common/wav.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/fs.h"

namespace assetgen {

static void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
static void putTag(std::vector<std::uint8_t>& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(tag[i]));
}
static void put16(std::vector<std::uint8_t>& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

bool writeWav(const std::string& root, const std::string& rel, const std::vector<float>& s, int rate) {
    std::vector<std::uint8_t> b;
    std::uint32_t dataBytes = static_cast<std::uint32_t>(s.size() * 2);
    b.reserve(44 + dataBytes);
    putTag(b, "RIFF");
    // The RIFF size leaves out its own first 8 bytes, hence 36 and not 44.
    put32(b, 36 + dataBytes);
    putTag(b, "WAVE");
    putTag(b, "fmt ");
    put32(b, 16);
    put16(b, 1);  // PCM
    put16(b, 1);  // mono
    put32(b, static_cast<std::uint32_t>(rate));
    put32(b, static_cast<std::uint32_t>(rate * 2));
    put16(b, 2);
    put16(b, 16);
    putTag(b, "data");
    put32(b, dataBytes);
    for (float x : s) {
        float c = std::clamp(x, -1.0f, 1.0f);
        // Full scale maps to +/-32767; the unsigned cast keeps the two's complement bits.
        put16(b, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(c * 32767.0f))));
    }
    return writeBytes(prepareOutput(root, rel + ".wav"), b);
}

}  // namespace assetgen
