// The engines of the game's own bank, mixed through the loopback device: each is heard at
// its firing frequency across the rev range, the recorded speeds crossfade without a jump in
// loudness, and closing the throttle cuts the sound for a moment.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <vector>

#include "engine/audio/openal/openal_backend.h"
#include "engine/resources/resources.h"

namespace {

namespace fs = std::filesystem;
using engine::OpenAlBackend;
using engine::SoundDef;

// Both the loopback device and power() work at this rate, so a frequency measured in a rendered
// buffer is in true Hz.
constexpr int kRate = 44100;

// Goertzel filter: the recurrence runs over the samples once and leaves in s1 and s2 what is
// needed for the squared DFT magnitude at hz alone. Dividing by the squared length makes buffers
// of different lengths comparable: a sine of amplitude A gives about A * A / 4.
double power(const std::vector<float>& x, double hz) {
    const double w = 2 * std::numbers::pi * hz / kRate, c = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (float v : x) {
        const double s0 = v + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return (s1 * s1 + s2 * s2 - c * s1 * s2) / (double(x.size()) * double(x.size()));
}

double rms(const std::vector<float>& x) {
    double s = 0;
    for (float v : x) s += v * v;
    return x.empty() ? 0 : std::sqrt(s / double(x.size()));
}

class BankEngines : public ::testing::Test {
protected:
    // A skip here returns early and gtest then leaves out the test body, so the tests use al
    // without checking it for null.
    void SetUp() override {
        const fs::path generated = DRAGRACE_ASSETS_GENERATED;
        const fs::path bank = fs::path(DRAGRACE_ASSETS_SOURCE) / "audio/bank.json";
        if (!fs::exists(generated / "audio/v8_8000.wav")) GTEST_SKIP() << "sound samples not generated";
        std::ifstream in(bank);
        const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_TRUE(engine::Audio::parseBank(json, defs));
        engine::Resources::setRoots({generated.string(), DRAGRACE_ASSETS_SOURCE});
        al = OpenAlBackend::openLoopback(kRate);
        if (!al) GTEST_SKIP() << "no OpenAL loopback device";
    }
    // The reference points into defs and holds while that vector is unchanged. An unknown path
    // fails the test but lets it run on with the first sound.
    const SoundDef& event(const std::string& path) const {
        for (const SoundDef& d : defs)
            if (d.path == path) return d;
        ADD_FAILURE() << "no " << path << " in the bank";
        return defs.front();
    }
    // Mono mix of `seconds`.
    std::vector<float> render(double seconds) {
        const int frames = static_cast<int>(seconds * kRate);
        std::vector<std::int16_t> buf(static_cast<std::size_t>(frames) * 2);
        al->renderSamples(buf.data(), frames);
        std::vector<float> m(static_cast<std::size_t>(frames));
        // The two channels are added as int, so they cannot overflow. 65536 halves the sum and
        // scales 16 bits to -1..1 in one step: 16384 on both sides gives 0.5.
        for (int i = 0; i < frames; ++i) m[i] = (buf[2 * i] + buf[2 * i + 1]) / 65536.0f;
        return m;
    }
    std::vector<SoundDef> defs;
    std::unique_ptr<OpenAlBackend> al;
};

struct EngineCase {
    const char* path;
    int cylinders;
};
constexpr EngineCase kEngines[] = {
    {"event:/mustang", 8}, {"event:/ferrari", 12}, {"event:/inline4", 4}, {"event:/fmodorig", 6}, {"event:/mustang2", 8}};

TEST_F(BankEngines, EachIsHeardAtItsFiringFrequencyAcrossTheRevRange) {
    for (const EngineCase& e : kEngines) {
        const SoundDef& d = event(e.path);
        EXPECT_GE(d.rpmLayers.size(), 3u) << e.path << " should be recorded at several speeds";
        al->create(1, d);
        al->start(1);
        al->setParameter(1, "load", 1.0f);
        for (float rpm : {1500.0f, 3000.0f, 4500.0f, 6500.0f, 8500.0f}) {
            al->setParameter(1, "rpm", rpm);
            // Thrown away, so that the change from the previous speed stays out of the measured
            // stretch.
            render(0.05);
            const std::vector<float> x = render(0.4);
            // A four-stroke cylinder fires once in two turns: 3000 rpm is 50 turns a second, so 8
            // cylinders fire at 200 Hz, and the neighbours below are 134 and 266 Hz.
            const double firing = rpm / 60.0 * e.cylinders / 2.0;
            // The firing line stands well above the frequencies a third of an order either side.
            const double line = power(x, firing);
            const double beside = std::max(power(x, firing * 0.67), power(x, firing * 1.33));
            // These are powers, so a factor of 4 is 6 dB, or twice the amplitude.
            EXPECT_GT(line, 4 * beside) << e.path << " at " << rpm << " rpm: firing " << firing << " Hz";
        }
        // Frees id 1, which the next engine in the table takes again.
        al->release(1);
    }
}

TEST_F(BankEngines, RecordedSpeedsCrossfadeWithoutAJumpInLoudness) {
    for (const EngineCase& e : kEngines) {
        al->create(1, event(e.path));
        al->start(1);
        al->setParameter(1, "load", 1.0f);
        double last = 0, worst = 0;
        bool first = true;
        for (float rpm = 1200; rpm <= 8800; rpm += 200) {
            al->setParameter(1, "rpm", rpm);
            // The small term keeps the logarithm finite: pure silence reads -180 dB.
            const double level = 20 * std::log10(rms(render(0.08)) + 1e-9);
            // The first speed has no neighbour below it to compare with.
            if (!first) worst = std::max(worst, std::fabs(level - last));
            last = level;
            first = false;
        }
        EXPECT_LT(worst, 2.5) << e.path << ": the loudness jumps by " << worst << " dB between neighbouring speeds";
        al->release(1);
    }
}

TEST_F(BankEngines, ClosingTheThrottleCutsTheSoundForAMoment) {
    const SoundDef& d = event("event:/mustang");
    // Without a cut length in the bank there would be no dip to measure.
    ASSERT_GT(d.shiftCut, 0.0f);
    al->create(1, d);
    al->start(1);
    al->setParameter(1, "rpm", 6000.0f);
    al->setParameter(1, "load", 1.0f);
    render(0.1);
    const double before = rms(render(0.05));
    al->setParameter(1, "load", 0.0f);
    render(0.01);  // the mixer's own short ramp to the new gains
    // Measured before any update() call, while the cut still holds.
    const double cut = rms(render(0.02));
    for (int i = 0; i < 20; ++i) {  // the cut is over well within 0.2 s
        // Game time and rendered sound advance together, 20 steps of 0.01 s each.
        al->update(0.01f);
        render(0.01);
    }
    const double offThrottle = rms(render(0.05));
    EXPECT_LT(cut, 0.5 * offThrottle) << "the throttle closing should dip below the off-throttle sound";
    EXPECT_LT(offThrottle, before);
    // Opening it again is no cut.
    al->setParameter(1, "load", 1.0f);
    render(0.01);
    // 0.7 of the level is about 3 dB down, which leaves room for ripple but not for a cut.
    EXPECT_GT(rms(render(0.02)), 0.7 * before);
}

}  // namespace
