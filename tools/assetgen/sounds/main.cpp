// Synthesises every sound of the bank: five engine characters (each a set of loops at four
// engine speeds, on and off the throttle), the tyre squeal, the blow-off hiss, the interface beep
// and a 64-second menu music loop. Deterministic: every random value comes from a hash.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/raster.h"
#include "common/wav.h"

namespace {

constexpr int kRate = 22050;
constexpr float kPi = 3.14159265f;

float noise(std::uint32_t i, std::uint32_t seed) {
    return (assetgen::hash32(i * 747796405U + seed * 2891336453U) & 0xffff) / 32767.5f - 1.0f;
}

struct EngineVoice {
    const char* name;
    int cylinders;
    std::vector<float> pattern;  // strength of each firing in one engine cycle (two turns)
    float resonance;             // Hz of the exhaust's ring at 3000 rpm
    float decay;                 // seconds
    float rasp;                  // noise share of each exhaust pulse
    float body;                  // low thump share
    float intake;                // share of the intake roar
    float intakeHz;              // the intake's resonance at 3000 rpm
};

// The rpm of each recorded layer; the bank crossfades between neighbours. 3000 keeps the
// plain names (audio/v8, audio/v8_off), the others carry their rpm (audio/v8_5500).
constexpr float kLayerRpm[4] = {1000.0f, 3000.0f, 5500.0f, 8000.0f};

// A two-pole band-pass run over a loop twice, so the second pass starts where the loop ends
// and the filtered noise joins up.
std::vector<float> loopedBandNoise(int n, float centreHz, float q, std::uint32_t seed) {
    std::vector<float> out(static_cast<std::size_t>(n));
    const float f = 2 * std::sin(kPi * std::min(centreHz, kRate * 0.2f) / kRate);
    float low = 0, band = 0;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < n; ++i) {
            const float x = noise(static_cast<std::uint32_t>(i), seed);
            const float high = x - low - band / q;
            band += f * high;
            low += f * band;
            if (pass == 1) out[static_cast<std::size_t>(i)] = band;
        }
    float peak = 1e-6f;
    for (float v : out) peak = std::max(peak, std::fabs(v));
    for (float& v : out) v /= peak;
    return out;
}

// One loop at `rpm`, whole engine cycles long so the end joins the start. Three layers:
// the exhaust (a pulse per firing in the cylinder pattern, each ringing the pipe), the
// firing harmonics (the orders a `cylinders`-cylinder four-stroke makes: the firing
// frequency, its multiples and, for an uneven pattern, the half orders of the cycle), and
// the intake (band-passed roar beating at the firing frequency). Off the throttle the
// exhaust is weaker and crackles, the intake is a low whistle.
std::vector<float> engineLoop(const EngineVoice& v, float rpm, bool onLoad, std::uint32_t seed) {
    const float cycleHz = rpm / 120.0f;  // one cycle is two turns of the crank
    const int cycles = std::max(1, static_cast<int>(std::lround(0.6f * cycleHz)));
    const int n = static_cast<int>(std::lround(cycles / cycleHz * kRate));
    const float loopSeconds = n / static_cast<float>(kRate);
    const int events = cycles * v.cylinders;
    const float period = n / static_cast<float>(events);
    const float fireHz = events / loopSeconds;
    const float rev = rpm / 3000.0f;
    std::vector<float> out(static_cast<std::size_t>(n), 0.0f);

    // Exhaust pulses.
    const float ring = v.resonance * (0.8f + 0.2f * rev);
    const float decay = v.decay / std::sqrt(std::max(0.3f, rev));
    const int len = std::min(n, static_cast<int>(decay * 5 * kRate));
    for (int e = 0; e < events; ++e) {
        float strength = v.pattern[static_cast<std::size_t>(e) % v.pattern.size()];
        strength *= 0.85f + 0.3f * (0.5f + 0.5f * noise(static_cast<std::uint32_t>(e), seed));
        if (!onLoad) {
            strength *= 0.4f;
            if ((assetgen::hash32(static_cast<std::uint32_t>(e) + seed * 7) & 15) == 0) strength *= 2.8f;  // crackle
        }
        const float start = e * period;
        const float f = ring * (0.97f + 0.06f * (0.5f + 0.5f * noise(static_cast<std::uint32_t>(e) + 999, seed)));
        for (int k = 0; k < len; ++k) {
            const float t = k / static_cast<float>(kRate);
            const float env = std::exp(-t / decay);
            float sv = std::sin(2 * kPi * f * t) * 0.6f + std::sin(2 * kPi * f * 2.03f * t) * 0.25f;
            sv += v.body * std::sin(2 * kPi * fireHz * 0.5f * t) * std::exp(-t / (decay * 2));
            sv += v.rasp * noise(static_cast<std::uint32_t>(k + e * 131), seed + 5) * std::exp(-t / (decay * 0.5f));
            const int idx = (static_cast<int>(start) + k) % n;
            out[static_cast<std::size_t>(idx)] += strength * env * sv;
        }
    }
    float peak = 1e-6f;
    for (float sv : out) peak = std::max(peak, std::fabs(sv));
    for (float& sv : out) sv /= peak;

    // Firing orders: every partial is a whole number of times round the loop.
    bool uneven = false;
    for (float p : v.pattern) uneven |= std::fabs(p - v.pattern[0]) > 0.05f;
    const float orders = onLoad ? 0.45f : 0.25f;
    for (int i = 0; i < n; ++i) {
        const float t = i / static_cast<float>(kRate);
        float h = 0.0f;
        for (int k = 1; k <= 6; ++k) h += std::sin(2 * kPi * fireHz * k * t + 0.7f * k) / static_cast<float>(k);
        if (uneven)
            for (int k = 1; k <= 3; ++k) h += 0.35f * std::sin(2 * kPi * cycleHz * (2 * k - 1) * t) / static_cast<float>(k);
        out[static_cast<std::size_t>(i)] += orders * 0.6f * h;
    }

    // Intake: a roar on the throttle, a thin whistle off it, beating with the firings.
    const std::vector<float> roar = loopedBandNoise(n, v.intakeHz * (0.7f + 0.3f * rev) * (onLoad ? 1.0f : 0.6f),
                                                    onLoad ? 2.5f : 6.0f, seed + 17);
    const float intake = v.intake * (onLoad ? 1.0f : 0.35f) * std::min(1.0f, 0.4f + 0.25f * rev);
    for (int i = 0; i < n; ++i) {
        const float t = i / static_cast<float>(kRate);
        const float beat = 0.6f + 0.4f * std::sin(2 * kPi * fireHz * t);
        out[static_cast<std::size_t>(i)] += intake * beat * roar[static_cast<std::size_t>(i)];
    }

    peak = 1e-6f;
    for (float sv : out) peak = std::max(peak, std::fabs(sv));
    for (float& sv : out) sv = std::tanh(1.5f * sv / peak) * (onLoad ? 0.85f : 0.6f);
    return out;
}

std::vector<float> squeal(float seconds) {
    int n = static_cast<int>(seconds * kRate);
    std::vector<float> out(static_cast<std::size_t>(n));
    float lp = 0;
    for (int i = 0; i < n; ++i) {
        float t = i / static_cast<float>(kRate);
        // Frequencies are whole multiples of 1/seconds so the loop closes.
        // Frequencies are whole multiples of 1/seconds so the loop closes; the pitch wobbles.
        float ph = 2 * kPi * (1150 * t) + 2.2f * std::sin(2 * kPi * t * 3 / seconds) + 1.1f * std::sin(2 * kPi * t * 7 / seconds);
        float s = 0.5f * std::sin(ph) + 0.25f * std::sin(2 * ph * 1.0f) + 0.12f * std::sin(3 * ph);
        lp += 0.25f * (noise(static_cast<std::uint32_t>(i), 77) - lp);
        float am = 0.75f + 0.25f * std::sin(2 * kPi * t * 11 / seconds);
        out[static_cast<std::size_t>(i)] = (s * 0.7f + lp * 0.5f) * am * 0.6f;
    }
    return out;
}

std::vector<float> blowoff() {
    int n = static_cast<int>(0.75f * kRate);
    std::vector<float> out(static_cast<std::size_t>(n));
    float bp1 = 0, bp2 = 0;
    for (int i = 0; i < n; ++i) {
        float t = i / static_cast<float>(kRate);
        float env = std::min(1.0f, t / 0.015f) * std::exp(-t / 0.22f);
        float fc = 3800 - 2200 * std::min(1.0f, t / 0.6f);  // the hiss falls as the valve closes
        float g = 2 * std::sin(kPi * fc / kRate);
        float x = noise(static_cast<std::uint32_t>(i), 123);
        bp1 += g * (x - bp1 - 0.3f * bp2);
        bp2 += g * bp1;
        float chirp = 0.25f * std::sin(2 * kPi * (900 - 400 * t) * t) * std::exp(-t / 0.08f);
        out[static_cast<std::size_t>(i)] = (bp1 * 0.6f + chirp) * env;
    }
    return out;
}

std::vector<float> beep() {
    int n = static_cast<int>(0.12f * kRate);
    std::vector<float> out(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        float t = i / static_cast<float>(kRate);
        float env = std::min(1.0f, t / 0.004f) * std::exp(-t / 0.04f);
        out[static_cast<std::size_t>(i)] = env * (0.6f * std::sin(2 * kPi * 1320 * t) + 0.2f * std::sin(2 * kPi * 2640 * t));
    }
    return out;
}

float midiHz(int note) { return 440.0f * std::pow(2.0f, (note - 69) / 12.0f); }

// 32 bars at 120 bpm: drums, a saw bass, a soft pad and an arpeggio; sections change every
// eight bars and the last bar leads back into the first.
std::vector<float> menuMusic() {
    const float bpm = 120, beat = 60 / bpm, bar = beat * 4;
    const int bars = 32;
    int n = static_cast<int>(bars * bar * kRate);
    std::vector<float> out(static_cast<std::size_t>(n), 0.0f);
    const int roots[4] = {57, 53, 48, 55};  // A, F, C, G
    const int chord[4][3] = {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}};
    auto add = [&](float start, float dur, auto&& voice) {
        int i0 = static_cast<int>(start * kRate), i1 = std::min(n, static_cast<int>((start + dur) * kRate));
        for (int i = i0; i < i1; ++i) out[static_cast<std::size_t>(i)] += voice((i - i0) / static_cast<float>(kRate));
    };
    for (int b = 0; b < bars; ++b) {
        int section = b / 8;  // 0 intro, 1 and 2 full, 3 breakdown
        int c = b % 4;
        float t0 = b * bar;
        // Pad: three detuned saw-ish voices, whole bar.
        for (int k = 0; k < 3; ++k) {
            float f = midiHz(chord[c][k]);
            add(t0, bar, [&](float t) {
                float env = std::min(1.0f, t / 0.3f) * std::min(1.0f, (bar - t) / 0.3f);
                float s = std::sin(2 * kPi * f * t) + 0.3f * std::sin(2 * kPi * f * 2.005f * t) + 0.15f * std::sin(2 * kPi * f * 3.01f * t);
                return 0.035f * env * s;
            });
        }
        // Bass in eighths.
        if (section != 0 || b >= 4)
            for (int e = 0; e < 8; ++e) {
                float f = midiHz(roots[c] - 12 + ((e % 4 == 3) ? 7 : 0));
                add(t0 + e * beat / 2, beat / 2, [&](float t) {
                    float env = std::exp(-t / 0.18f) * std::min(1.0f, (beat / 2 - t) / 0.01f);
                    float ph = std::fmod(f * t, 1.0f);
                    return 0.16f * env * ((2 * ph - 1) * 0.6f + std::sin(2 * kPi * f * t) * 0.6f);
                });
            }
        // Drums.
        if (section != 3 || b % 2 == 0)
            for (int q = 0; q < 4; ++q) {
                float tb = t0 + q * beat;
                add(tb, 0.3f, [](float t) { return 0.5f * std::exp(-t / 0.09f) * std::sin(2 * kPi * (50 + 90 * std::exp(-t / 0.03f)) * t); });
                if (q % 2 == 1 && section != 0)
                    add(tb, 0.2f, [&, b, q](float t) {
                        return std::exp(-t / 0.06f) * (0.22f * noise(static_cast<std::uint32_t>(t * kRate) + b * 977 + q, 9) + 0.1f * std::sin(2 * kPi * 190 * t));
                    });
            }
        for (int e = 0; e < 8; ++e)
            add(t0 + e * beat / 2, 0.06f, [&, e, b](float t) {
                float x = noise(static_cast<std::uint32_t>(t * kRate) + e * 31 + b * 7, 21) - noise(static_cast<std::uint32_t>(t * kRate) + e * 31 + b * 7 + 1, 21);
                return 0.05f * std::exp(-t / 0.015f) * x;
            });
        // Arpeggio lead in sixteenths in the full sections.
        if (section == 1 || section == 2)
            for (int s = 0; s < 16; ++s) {
                static const int steps[16] = {0, 1, 2, 1, 0, 2, 1, 2, 0, 1, 2, 1, 2, 1, 0, 1};
                int note = chord[c][steps[(s + section * 3) % 16]] + 12 + ((s % 8 == 7 && section == 2) ? 12 : 0);
                float f = midiHz(note);
                add(t0 + s * beat / 4, beat / 4, [&](float t) {
                    float env = std::exp(-t / 0.09f);
                    float sq = std::sin(2 * kPi * f * t) > 0 ? 1.0f : -1.0f;
                    return 0.04f * env * (0.6f * sq + 0.4f * std::sin(2 * kPi * f * t));
                });
            }
    }
    float peak = 1e-6f;
    for (float s : out) peak = std::max(peak, std::fabs(s));
    for (float& s : out) s = s / peak * 0.8f;
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    std::string root = argv[1];
    const EngineVoice voices[5] = {
        {"v8", 8, {1.0f, 0.65f, 0.9f, 0.55f, 1.0f, 0.7f, 0.85f, 0.6f}, 140, 0.014f, 0.25f, 0.5f, 0.30f, 520},        // cross-plane V8 burble
        {"v12", 12, {1.0f}, 420, 0.006f, 0.12f, 0.15f, 0.45f, 1400},                                                   // smooth, high V12
        {"inline4", 4, {1.0f, 0.92f, 0.97f, 0.9f}, 310, 0.009f, 0.45f, 0.25f, 0.55f, 1100},                            // raspy four
        {"straight6", 6, {1.0f, 0.95f, 0.98f, 0.93f, 1.0f, 0.96f}, 250, 0.01f, 0.2f, 0.3f, 0.40f, 900},                 // even six
        {"v8_lumpy", 8, {1.0f, 0.45f, 0.95f, 0.5f, 0.9f, 0.4f, 1.0f, 0.55f}, 110, 0.02f, 0.3f, 0.7f, 0.25f, 430}};   // big-cam V8
    bool ok = true;
    for (int i = 0; i < 5; ++i)
        for (float rpm : kLayerRpm) {
            char name[64];
            if (rpm == 3000.0f) std::snprintf(name, sizeof name, "audio/%s", voices[i].name);
            else std::snprintf(name, sizeof name, "audio/%s_%d", voices[i].name, static_cast<int>(rpm));
            const auto seed = static_cast<std::uint32_t>(11 + i * 7 + static_cast<int>(rpm) / 500);
            ok &= assetgen::writeWav(root, name, engineLoop(voices[i], rpm, true, seed), kRate);
            ok &= assetgen::writeWav(root, std::string(name) + "_off", engineLoop(voices[i], rpm, false, seed + 30), kRate);
        }
    ok &= assetgen::writeWav(root, "audio/squeal", squeal(1.5f), kRate);
    ok &= assetgen::writeWav(root, "audio/blowoff", blowoff(), kRate);
    ok &= assetgen::writeWav(root, "audio/beep", beep(), kRate);
    ok &= assetgen::writeWav(root, "audio/menumusic", menuMusic(), kRate);
    return ok ? 0 : 1;
}
