/*
 * Turns the bytes of a WAV file into mono 16-bit samples. parseWav() walks the chunk list,
 * remembering the format fields and where the sound data lies, and checks them only after the
 * walk, so the two chunks may come in either order. Output is written once every check has passed,
 * so a failed call leaves `out` as it was.
 */
#include "engine/audio/openal/wav_file.h"

#include <cstring>
#include <vector>

#include "engine/resources/resources.h"

namespace engine {

namespace {
// Assembles little-endian bytes one by one, so host byte order and alignment do not matter. The
// top byte is widened first, because shifting it as an int could reach the sign bit.
std::uint32_t u32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
}  // namespace

bool parseWav(const std::uint8_t* data, std::size_t size, WavSound& out, std::string& error) {
    // The size test comes first, so empty or tiny input is never read.
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
        error = "not a RIFF WAVE file";
        return false;
    }
    int channels = 0, bits = 0, format = 0;
    std::uint32_t rate = 0;
    const std::uint8_t* pcm = nullptr;
    std::size_t pcmBytes = 0;
    std::size_t pos = 12;
    while (pos + 8 <= size) {
        const std::uint8_t* chunk = data + pos;
        const std::uint32_t len = u32(chunk + 4);
        const std::size_t body = pos + 8;
        const std::size_t available = size - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (len < 16 || available < 16) {
                error = "short format chunk";
                return false;
            }
            format = u16(data + body);
            channels = u16(data + body + 2);
            rate = u32(data + body + 4);
            bits = u16(data + body + 14);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            pcm = data + body;
            pcmBytes = len <= available ? len : available;  // a truncated file keeps what it has
        }
        if (len > available) break;
        // A chunk of 5 bytes with its body at 44 puts the next header at 50. len fits the
        // remaining bytes here, so pos passes the end by at most one.
        pos = body + len + (len & 1);  // chunks are padded to even sizes
    }
    if (!format) {
        error = "no format chunk";
        return false;
    }
    if (format != 1 || bits != 16 || (channels != 1 && channels != 2)) {
        error = "not 16-bit PCM mono or stereo (format " + std::to_string(format) + ", " + std::to_string(bits) +
                " bits, " + std::to_string(channels) + " channels)";
        return false;
    }
    if (rate < 1000 || rate > 384000) {
        error = "unusable sample rate " + std::to_string(rate);
        return false;
    }
    // Demands one whole frame, so success always yields at least one sample.
    if (!pcm || pcmBytes < static_cast<std::size_t>(2 * channels)) {
        error = "no sound data";
        return false;
    }
    // Rounds down: 7 bytes of stereo give one frame, and the 3 left over are dropped.
    const std::size_t frames = pcmBytes / (2 * channels);
    out.sampleRate = static_cast<int>(rate);
    out.samples.resize(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const std::uint8_t* f = pcm + i * 2 * channels;
        int v = static_cast<std::int16_t>(u16(f));
        // The sum is made in int, so two loud channels cannot overflow before halving.
        if (channels == 2) v = (v + static_cast<std::int16_t>(u16(f + 2))) / 2;
        out.samples[i] = static_cast<std::int16_t>(v);
    }
    return true;
}

bool loadWav(const std::string& path, WavSound& out, std::string& error) {
    std::vector<unsigned char> bytes;
    if (!Resources::readFile(path, bytes)) {
        error = "cannot open " + path;
        return false;
    }
    return parseWav(bytes.data(), bytes.size(), out, error);
}

}  // namespace engine
