// Sound banks: any text is either refused with one log line or gives sound definitions that
// the audio layer can play (a path, a sample, sane pitch and volume).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<engine::SoundDef> defs;
    const int errorsBefore = engine::Log::count(engine::LogLevel::Error);
    if (engine::Audio::parseBank(text, defs)) {
        for (const engine::SoundDef& d : defs) {
            fuzz::check(!d.path.empty() && !d.sample.empty(), "an accepted sound lacks a path or sample");
            fuzz::check(std::isfinite(d.volume) && d.volume >= 0.0f, "an accepted sound has a bad volume");
            fuzz::check(d.minPitch > 0.0f && d.maxPitch >= d.minPitch, "an accepted sound has a bad pitch range");
        }
    } else {
        fuzz::check(engine::Log::count(engine::LogLevel::Error) == errorsBefore + 1,
                    "a refused bank did not say why in one line");
    }
    fuzz::resetLog();
    return 0;
}
