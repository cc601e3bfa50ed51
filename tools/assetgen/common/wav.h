#pragma once
// 16-bit mono PCM WAV output for the synthesised sounds.
#include <string>
#include <vector>

namespace assetgen {

// Writes `samples` (-1..1, clipped) at `rate` Hz to root/relative.wav.
bool writeWav(const std::string& root, const std::string& relativePathWithoutExtension,
              const std::vector<float>& samples, int rate);

}  // namespace assetgen
