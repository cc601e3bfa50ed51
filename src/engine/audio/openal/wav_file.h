#pragma once
// Reads PCM WAV files into 16-bit mono samples (the format of the sound bank's samples;
// 16-bit stereo is mixed down, since positioned sources must be mono).
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct WavSound {
    int sampleRate = 0;
    std::vector<std::int16_t> samples;  // mono
};

// False with `error` set on anything that is not a readable 16-bit PCM WAV.
bool parseWav(const std::uint8_t* data, std::size_t size, WavSound& out, std::string& error);
bool loadWav(const std::string& path, WavSound& out, std::string& error);

}  // namespace engine
