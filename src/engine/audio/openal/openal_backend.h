#pragma once
// The audio events on OpenAL Soft: one source per instance (for engine sounds, one per
// recorded engine speed and throttle state), each pitched by "rpm" / its own rpm within the
// event's limits, the two speeds around the rpm crossfaded and the throttle states blended
// by "load", with a short dip when the throttle closes (the shift cut); loops, music, one-shots from a small pool, 3-D positions and the
// listener (the scene's left-handed frame is turned into OpenAL's right-handed one), a stop
// with fade-out ramped in update(), pause. A loopback device renders into memory for tests.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio.h"

namespace engine {

class OpenAlBackend : public AudioBackend {
public:
    // The default output device; nullptr (and one log line) when there is none.
    static std::unique_ptr<OpenAlBackend> openDevice();
    // An offline device mixing 16-bit stereo at `sampleRate` into memory; nullptr when
    // OpenAL Soft's loopback extension is missing.
    static std::unique_ptr<OpenAlBackend> openLoopback(int sampleRate = 44100);
    ~OpenAlBackend() override;

    void create(std::uint32_t id, const SoundDef& def) override;
    void start(std::uint32_t id) override;
    void stop(std::uint32_t id, bool fadeOut) override;
    void release(std::uint32_t id) override;
    void setPaused(std::uint32_t id, bool paused) override;
    void setPosition(std::uint32_t id, Vec3 p) override;
    void setParameter(std::uint32_t id, std::string_view name, float value) override;
    bool isPlaying(std::uint32_t id) const override;
    void playOneShot(const SoundDef& def, Vec3 p) override;
    void setListener(Vec3 position, Vec3 forward, Vec3 up) override;
    void update(float dt) override;

    // Loopback only: mixes `frames` stereo frames (interleaved left, right).
    bool renderSamples(std::int16_t* out, int frames);
    int sampleRate() const { return sampleRate_; }
    // Current gain and pitch of an instance's main source (tests).
    float gainOf(std::uint32_t id) const;
    float pitchOf(std::uint32_t id) const;
    int liveOneShots() const { return static_cast<int>(oneShots_.size()); }

private:
    OpenAlBackend() = default;
    // One recorded speed of an engine (or the one sample of any other sound): a source on
    // the throttle and, for engines with one, a source off it.
    struct Layer {
        unsigned on = 0, off = 0;
        float rpm = 0.0f;
    };
    struct Voice {
        SoundDef def;
        std::vector<Layer> layers;  // never empty; layers[0].on is the main source
        bool playing = false, paused = false, fading = false;
        bool silent = false;  // its sample could not be loaded: plays in silence
        float fade = 1.0f;
        float rpm = -1.0f, load = 1.0f;
        float cut = 0.0f;  // seconds left of the shift cut
        unsigned main() const { return layers.front().on; }
        template <class F> void eachSource(F&& f) const {
            for (const Layer& l : layers)
                for (unsigned s : {l.on, l.off})
                    if (s) f(s);
        }
    };
    unsigned buffer(const std::string& sample);
    unsigned makeSource(unsigned buffer, const SoundDef& def, bool loop);
    void apply(Voice& v);
    void destroyVoice(Voice& v);
    Voice* find(std::uint32_t id);
    const Voice* find(std::uint32_t id) const;

    void* device_ = nullptr;   // ALCdevice
    void* context_ = nullptr;  // ALCcontext
    bool loopback_ = false;
    int sampleRate_ = 0;
    void* renderFn_ = nullptr;
    std::unordered_map<std::uint32_t, Voice> voices_;
    std::vector<Voice> fadingReleased_;
    std::vector<unsigned> oneShots_;
    std::map<std::string, unsigned> buffers_;  // 0: could not be loaded (said once)
};

// The OpenAL back end, or the silent null back end when there is no sound device.
std::unique_ptr<AudioBackend> makeOpenAlAudioBackend();

}  // namespace engine
