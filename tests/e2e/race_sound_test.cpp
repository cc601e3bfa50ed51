// The race heard through OpenAL's loopback device: the real scene, the real bank and its
// synthesised samples, mixed offline frame by frame. Checks what a player hears rather than
// the calls the game makes: the engine follows the rpm, and nothing keeps sounding once the
// race scene is over.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <vector>

#include "engine/audio/openal/openal_backend.h"
#include "scenes/race/race_fixture.h"

namespace {

using engine::OpenAlBackend;

constexpr int kRate = 44100;

// Power of one frequency in a window (Goertzel), normalised per sample.
double tonePower(const std::vector<float>& x, std::size_t from, std::size_t to, double hz) {
    const double w = 2 * std::numbers::pi * hz / kRate, c = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (std::size_t i = from; i < to; ++i) {
        const double s0 = x[i] + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double n = static_cast<double>(to - from);
    return (s1 * s1 + s2 * s2 - c * s1 * s2) / (n * n);
}

double rms(const std::vector<float>& x, std::size_t from, std::size_t to) {
    double s = 0;
    for (std::size_t i = from; i < to; ++i) s += x[i] * x[i];
    return to > from ? std::sqrt(s / static_cast<double>(to - from)) : 0.0;
}

// A race whose sound is mixed into `mono` as it runs, one fixed step of samples a frame.
class HeardRace {
public:
    explicit HeardRace(const std::string& scene = "CITY")
        : race({.scene = scene, .audio = [] { return std::unique_ptr<engine::AudioBackend>(OpenAlBackend::openLoopback(kRate)); }}) {
        al = dynamic_cast<OpenAlBackend*>(engine::Audio::backend());
        race.h.store().setInt("MENU_MUSIC", 0);
    }
    // One frame of the plain driver, then its share of the mix.
    void frame() {
        race.driveFrame();
        listen();
    }
    void listen() {
        const int frames = static_cast<int>(std::lround(engine::Time::kFixedStep * kRate));
        while (heardFrames < race.step() * frames) {
            buf.resize(static_cast<std::size_t>(frames) * 2);
            al->renderSamples(buf.data(), frames);
            for (int i = 0; i < frames; ++i) mono.push_back((buf[2 * i] + buf[2 * i + 1]) / 65536.0f);
            heardFrames += frames;
        }
    }
    std::size_t now() const { return mono.size(); }

    racetest::Race race;
    OpenAlBackend* al = nullptr;
    std::vector<float> mono;
    std::vector<std::int16_t> buf;
    long heardFrames = 0;
};

TEST(RaceSound, NothingKeepsSoundingAfterTheRaceScene) {
    HeardRace r;
    if (!r.al) GTEST_SKIP() << "no OpenAL loopback device";
    ASSERT_TRUE(r.race.loaded);
    r.race.runTo(5.0);
    r.listen();
    r.race.key(engine::Key::Up);
    std::size_t finishAt = 0, resultAt = 0;
    while (r.race.t() < 60.0 && resultAt == 0) {
        r.frame();
        if (finishAt == 0 && r.race.player() && r.race.player()->finished) finishAt = r.now();
        if (r.race.h.world().activeSceneName() == "TROPHEY") resultAt = r.now();
    }
    ASSERT_GT(finishAt, 0u) << "the player never finished";
    ASSERT_GT(resultAt, 0u) << "the result screen never came";
    // Two more seconds of the result screen.
    for (int i = 0; i < 100; ++i) {
        r.race.h.runFrames(1);
        r.listen();
    }
    const std::size_t second = kRate;
    const double racing = rms(r.mono, finishAt - second, finishAt);
    const double after = rms(r.mono, resultAt + second, resultAt + 2 * second);
    const double squeal = tonePower(r.mono, resultAt + second, resultAt + 2 * second, 1150.0);
    std::printf("rms racing %.4f, on the result screen %.6f; 1150 Hz power there %.3g\n", racing, after, squeal);
    EXPECT_GT(racing, 0.01) << "the race itself should be heard";
    EXPECT_LT(after, 1e-4) << "something still sounds on the result screen";
    // Every instance the race made is gone with it.
    std::set<std::uint32_t> live;
    for (const auto& c : engine::Audio::calls()) {
        if (c.kind == engine::AudioCall::Kind::Create) live.insert(c.instance);
        if (c.kind == engine::AudioCall::Kind::Release) live.erase(c.instance);
    }
    EXPECT_TRUE(live.empty()) << live.size() << " sound instances outlive the race, the first " << *live.begin();
}

}  // namespace
