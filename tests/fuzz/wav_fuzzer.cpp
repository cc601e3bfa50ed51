// WAV sounds: any bytes are refused with a reason, or give mono samples at a usable rate,
// no more of them than the file holds.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/audio/openal/wav_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);  // reads past the end are seen by ASan
    engine::WavSound sound;
    std::string error;
    if (!engine::parseWav(bytes.data(), bytes.size(), sound, error)) {
        fuzz::check(!error.empty(), "a refused sound has no reason");
        return 0;
    }
    fuzz::check(sound.sampleRate >= 1000 && sound.sampleRate <= 384000, "a sound with an unusable rate");
    fuzz::check(!sound.samples.empty(), "a sound without samples");
    fuzz::check(sound.samples.size() * 2 <= size, "more samples than the file holds");
    return 0;
}
