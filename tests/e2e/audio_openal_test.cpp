// The OpenAL back end rendered through the loopback device: pitch follows rpm, load blends,
// fades, pauses, positions, one-shots; and the WAV reader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numbers>

#include "engine/audio/openal/openal_backend.h"
#include "engine/audio/openal/wav_file.h"
#include "engine/core/log.h"
#include "engine/resources/resources.h"

namespace {

namespace fs = std::filesystem;
using engine::OpenAlBackend;
using engine::SoundDef;
using engine::Vec3;

// Builds a WAV file in memory: a 44-byte header, then the samples. The channel count, bit depth
// and format code go into the header only, while the samples are written as 16 bits regardless, so
// a test can make a header the reader must refuse.
std::vector<std::uint8_t> wavBytes(const std::vector<std::int16_t>& samples, int rate, int channels = 1, int bits = 16,
                                   int format = 1) {
    std::vector<std::uint8_t> b;
    // WAV numbers are little-endian; shifting out the low byte first gives that order on whatever
    // machine runs the test.
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto put16 = [&](std::uint16_t v) {
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts what follows this field: 4 bytes for WAVE, 24 for the fmt chunk and 8
    // for the data chunk's header make 36, plus the samples.
    put32(36 + dataBytes);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    // Length of the fmt chunk's body for plain PCM: the fields from the format code to the bits
    // per sample.
    put32(16);
    put16(static_cast<std::uint16_t>(format));
    put16(static_cast<std::uint16_t>(channels));
    put32(static_cast<std::uint32_t>(rate));
    // Bytes per second, for example 22050 * 1 * 16 / 8 = 44100.
    put32(static_cast<std::uint32_t>(rate * channels * bits / 8));
    put16(static_cast<std::uint16_t>(channels * bits / 8));
    put16(static_cast<std::uint16_t>(bits));
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put32(dataBytes);
    for (auto s : samples) put16(static_cast<std::uint16_t>(s));
    return b;
}

// Strongest frequency between 20 Hz and 3 kHz of a mono signal (a plain DFT scan).
double dominantFrequency(const std::vector<float>& x, int rate) {
    double best = 0, bestF = 0;
    // The 2 Hz step limits how exact the result can be, so callers compare with a tolerance. Pure
    // silence returns 0, since no power exceeds the starting best.
    for (double f = 20; f < 3000; f += 2) {
        double re = 0, im = 0;
        const double w = 2 * std::numbers::pi * f / rate;
        for (std::size_t n = 0; n < x.size(); ++n) {
            re += x[n] * std::cos(w * n);
            im += x[n] * std::sin(w * n);
        }
        // The squared magnitude is enough to rank frequencies, so no root is taken.
        const double m = re * re + im * im;
        if (m > best) best = m, bestF = f;
    }
    return bestF;
}

// The suite writes one test tone to a temporary folder and points the resources at it; each test
// then opens its own loopback back end. Tests set up a sound, pull audio with render() and measure
// its loudness or pitch. Nothing sounds in real time: audio advances only by the frames rendered.
class OpenAl : public ::testing::Test {
protected:
    static inline fs::path root;
    static void SetUpTestSuite() {
        // The process id keeps runs at the same time out of each other's folder.
        root = fs::temp_directory_path() / ("dragrace-audio-" + std::to_string(::getpid()));
        fs::create_directories(root / "audio");
        // An engine-like tone: 110 Hz with two weaker harmonics, one second.
        const int rate = 44100;
        std::vector<std::int16_t> tone(rate);
        for (int i = 0; i < rate; ++i) {
            const double t = static_cast<double>(i) / rate;
            const double v = std::sin(2 * std::numbers::pi * 110 * t) + 0.3 * std::sin(2 * std::numbers::pi * 220 * t) +
                             0.2 * std::sin(2 * std::numbers::pi * 330 * t);
            // The three sines add up to at most 1.5, so the peak stays below 18000 and fits 16
            // bits.
            tone[i] = static_cast<std::int16_t>(v * 12000);
        }
        auto bytes = wavBytes(tone, rate);
        std::ofstream(root / "audio/tone.wav", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        engine::Resources::setRoots({root.string()});
    }
    static void TearDownTestSuite() { fs::remove_all(root); }

    void SetUp() override {
        al = OpenAlBackend::openLoopback(44100);
        // Skipping here also keeps the test body from running with a null back end.
        if (!al) GTEST_SKIP() << "no OpenAL loopback device";
    }
    static SoundDef engineSound() {
        SoundDef d;
        d.path = "event:/test_engine";
        d.kind = "engine";
        d.sample = "audio/tone";
        d.loop = true;
        // The rpm at which the sample plays at its own pitch; 6000 rpm gives pitch 2, within the
        // two limits below.
        d.baseRpm = 3000;
        d.minPitch = 0.3f;
        d.maxPitch = 3.0f;
        d.volume = 1.0f;
        d.offLoadVolume = 0.6f;
        d.spatial = false;
        return d;
    }
    // Renders `seconds`; returns left and right channels.
    std::pair<std::vector<float>, std::vector<float>> render(double seconds) {
        const int frames = static_cast<int>(seconds * al->sampleRate());
        // Two values per frame, left and right interleaved.
        std::vector<std::int16_t> buf(static_cast<std::size_t>(frames) * 2);
        EXPECT_TRUE(al->renderSamples(buf.data(), frames));
        std::vector<float> l(frames), r(frames);
        for (int i = 0; i < frames; ++i) l[i] = buf[2 * i] / 32768.0f, r[i] = buf[2 * i + 1] / 32768.0f;
        return {l, r};
    }
    static double rms(const std::vector<float>& x) {
        double s = 0;
        for (float v : x) s += v * v;
        // An empty signal counts as silence, which avoids dividing by zero.
        return x.empty() ? 0 : std::sqrt(s / x.size());
    }
    std::unique_ptr<OpenAlBackend> al;
};

TEST_F(OpenAl, EngineSoundRisesWithRpm) {
    al->create(1, engineSound());
    al->start(1);
    double freq[2];
    const float rpms[2] = {3000, 7000};
    for (int i = 0; i < 2; ++i) {
        al->setParameter(1, "rpm", rpms[i]);
        render(0.1);  // let the new pitch settle
        freq[i] = dominantFrequency(render(0.25).first, al->sampleRate());
    }
    EXPECT_NEAR(freq[0], 110, 4);
    EXPECT_GT(freq[1], freq[0]);
    // Pitch is proportional to rpm, so 110 Hz at 3000 rpm should become about 257 Hz at 7000.
    EXPECT_NEAR(freq[1] / freq[0], 7000.0 / 3000.0, 0.1);
}

TEST_F(OpenAl, EventFromTheGamesBankRisesWithRpm) {
    // The real bank and its synthesised samples, when they have been generated.
    const fs::path generated = DRAGRACE_ASSETS_GENERATED;
    fs::path bankFile = generated / "audio/bank.json";
    // Without a generated bank the one in the source assets is used, but the samples must still
    // come from the generated folder.
    if (!fs::exists(bankFile)) bankFile = fs::path(DRAGRACE_ASSETS_SOURCE) / "audio/bank.json";
    if (!fs::exists(bankFile) || !fs::exists(generated / "audio")) GTEST_SKIP() << "no sound bank and samples yet";
    std::ifstream in(bankFile);
    const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<SoundDef> defs;
    ASSERT_TRUE(engine::Audio::parseBank(json, defs));
    const SoundDef* car = nullptr;
    for (const auto& d : defs)
        if (d.kind == "engine" && d.baseRpm > 0) {
            // Points into defs, which must not change while the pointer is in use.
            car = &d;
            break;
        }
    ASSERT_TRUE(car);
    engine::Resources::setRoots({generated.string(), DRAGRACE_ASSETS_SOURCE});
    al->create(7, *car);
    al->start(7);
    al->setParameter(7, "load", 1.0f);
    double freq[2];
    const float rpms[2] = {3000, 7000};
    for (int i = 0; i < 2; ++i) {
        al->setParameter(7, "rpm", rpms[i]);
        render(0.1);
        freq[i] = dominantFrequency(render(0.3).first, al->sampleRate());
    }
    // The roots outlive this test, so they go back to the suite's folder for the tests that need
    // its tone.
    engine::Resources::setRoots({root.string()});
    std::cout << car->path << ": dominant " << freq[0] << " Hz at 3000 rpm, " << freq[1] << " Hz at 7000 rpm\n";
    EXPECT_GT(freq[1], freq[0] * 1.3) << car->path << ": " << freq[0] << " Hz -> " << freq[1] << " Hz";
}

TEST_F(OpenAl, PitchStaysWithinTheEventsLimits) {
    al->create(1, engineSound());
    struct Case {
        // Pitch is rpm / 3000 held between 0.3 and 3: 500 rpm would give 0.17 and is raised to
        // 0.3, 20000 would give 6.67 and is cut to 3.
        float rpm, pitch;
    } cases[] = {{3000, 1.0f}, {6000, 2.0f}, {500, 0.3f}, {20000, 3.0f}};
    for (const Case& c : cases) {
        al->setParameter(1, "rpm", c.rpm);
        EXPECT_NEAR(al->pitchOf(1), c.pitch, 1e-4) << c.rpm;
    }
}

TEST_F(OpenAl, LoadBlendsBetweenTheOffLoadAndFullVolume) {
    al->create(1, engineSound());
    al->setParameter(1, "load", 0.0f);
    EXPECT_NEAR(al->gainOf(1), 0.6f, 1e-4);
    al->setParameter(1, "load", 1.0f);
    EXPECT_NEAR(al->gainOf(1), 1.0f, 1e-4);
    al->setParameter(1, "load", 0.5f);
    // Half way between the two volumes: 0.6 + 0.5 * (1.0 - 0.6) = 0.8.
    EXPECT_NEAR(al->gainOf(1), 0.8f, 1e-4);
}

TEST_F(OpenAl, StopWithFadeOutRampsDownThenFallsSilent) {
    SoundDef d = engineSound();
    d.fadeOut = 0.4f;
    al->create(1, d);
    al->start(1);
    EXPECT_GT(rms(render(0.1).first), 0.1);
    al->stop(1, true);
    // A fading sound already counts as stopped, although it can still be heard.
    EXPECT_FALSE(al->isPlaying(1));
    // The fade moves with update(), not with the rendered audio: 0.2 s of a 0.4 s fade leaves half
    // the gain.
    al->update(0.2f);
    EXPECT_NEAR(al->gainOf(1), 0.5f, 0.02);
    EXPECT_GT(rms(render(0.05).first), 0.03);  // still audible half way
    // Brings the total to 0.45 s, past the end of the fade.
    al->update(0.25f);
    render(0.05);
    EXPECT_LT(rms(render(0.1).first), 1e-3);
}

TEST_F(OpenAl, StopWithoutFadeIsImmediateAndPauseSilences) {
    al->create(1, engineSound());
    al->start(1);
    render(0.05);
    al->setPaused(1, true);
    // This short stretch is thrown away so that the measurement starts after the change has taken
    // effect.
    render(0.02);
    EXPECT_LT(rms(render(0.1).first), 1e-3);
    EXPECT_TRUE(al->isPlaying(1));  // paused, not ended
    al->setPaused(1, false);
    EXPECT_GT(rms(render(0.1).first), 0.1);
    al->stop(1, false);
    render(0.02);
    EXPECT_LT(rms(render(0.1).first), 1e-3);
}

TEST_F(OpenAl, PositionedSoundIsLouderOnItsSide) {
    SoundDef d = engineSound();
    d.spatial = true;
    al->create(1, d);
    // The test expects +x on the right when looking along +z with +y up. In OpenAL's own
    // right-handed axes +x would be on the left, so an unconverted position would fail here.
    al->setListener(Vec3(0), Vec3(0, 0, 1), Vec3(0, 1, 0));  // looking along +z
    struct Case {
        Vec3 at;
        bool rightLouder;
    } cases[] = {{Vec3(4, 0, 0), true}, {Vec3(-4, 0, 0), false}};
    al->start(1);
    for (const Case& c : cases) {
        al->setPosition(1, c.at);
        render(0.05);
        auto [l, r] = render(0.1);
        // Both directions are checked, so a sound about equally loud in the two channels fails one
        // of them.
        EXPECT_EQ(rms(r) > rms(l) * 1.5, c.rightLouder) << c.at.x;
        EXPECT_EQ(rms(l) > rms(r) * 1.5, !c.rightLouder) << c.at.x;
    }
}

TEST_F(OpenAl, OneShotPlaysOnceAndIsCleanedUp) {
    SoundDef d;
    d.kind = "oneshot";
    d.sample = "audio/tone";
    d.spatial = false;
    al->playOneShot(d, Vec3(0));
    EXPECT_EQ(al->liveOneShots(), 1);
    EXPECT_GT(rms(render(0.2).first), 0.1);
    render(1.0);  // the one-second sample has ended
    // Rendering plays the sample to its end, but the finished one-shot is only counted out after
    // an update.
    al->update(0.02f);
    EXPECT_EQ(al->liveOneShots(), 0);
    EXPECT_LT(rms(render(0.1).first), 1e-3);
}

TEST_F(OpenAl, MissingSampleIsOneLogLineAndSilence) {
    engine::Log::clearCaptured();
    SoundDef d = engineSound();
    d.sample = "audio/nothing_here";
    al->create(1, d);
    // A second sound with the same missing sample must not log again.
    al->create(2, d);
    al->start(1);
    EXPECT_EQ(engine::Log::countContaining("nothing_here"), 1);
    // The sound still keeps its playing state, so a missing file changes what is heard and not
    // what the game is told.
    EXPECT_TRUE(al->isPlaying(1));
    EXPECT_LT(rms(render(0.1).first), 1e-3);
}

TEST(WavFile, ReadsPcmAndRefusesOtherFormats) {
    const std::vector<std::int16_t> mono = {0, 1000, -1000, 32767};
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool ok;
        std::size_t frames;
    } cases[] = {
        {"mono 16-bit", wavBytes(mono, 22050), true, 4},
        {"stereo 16-bit mixed down", wavBytes(mono, 22050, 2), true, 2},
        {"8-bit", wavBytes(mono, 22050, 1, 8), false, 0},
        {"float", wavBytes(mono, 22050, 1, 16, 3), false, 0},
        {"not RIFF", {'O', 'g', 'g', 'S', 0, 0, 0, 0, 0, 0, 0, 0}, false, 0},
        {"empty", {}, false, 0},
    };
    // A file cut short inside its data keeps the whole samples it has.
    auto cut = wavBytes(mono, 22050);
    // Removes 3 of the 8 data bytes; the remaining 5 hold two whole samples and an odd byte that
    // must be dropped.
    cut.resize(cut.size() - 3);
    for (auto& c : cases) {
        engine::WavSound w;
        std::string error;
        EXPECT_EQ(engine::parseWav(c.bytes.data(), c.bytes.size(), w, error), c.ok) << c.name << ": " << error;
        if (c.ok) {
            EXPECT_EQ(w.samples.size(), c.frames) << c.name;
        } else {
            // A refusal must come with a reason.
            EXPECT_FALSE(error.empty()) << c.name;
        }
    }
    engine::WavSound w;
    std::string error;
    ASSERT_TRUE(engine::parseWav(cut.data(), cut.size(), w, error));
    EXPECT_EQ(w.samples.size(), 2u);
    EXPECT_EQ(w.samples[1], 1000);
    // The two calls build equal files, and both temporaries live until the whole statement ends,
    // so the pointer and the size stay valid and agree.
    ASSERT_TRUE(engine::parseWav(wavBytes(mono, 22050, 2).data(), wavBytes(mono, 22050, 2).size(), w, error));
    EXPECT_EQ(w.samples[0], 500);     // (0 + 1000) / 2
    // 31767 / 2 is 15883.5, and the fraction is dropped.
    EXPECT_EQ(w.samples[1], 15883);   // (-1000 + 32767) / 2
}

}  // namespace
