#pragma once
// The audio events on OpenAL Soft: one source per instance (two for engine sounds with a
// separate throttle-off sample), pitched by "rpm" / baseRpm within the event's limits and
// blended by "load"; loops, music, one-shots from a small pool, 3-D positions and the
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
    struct Voice {
        SoundDef def;
        unsigned source = 0, offSource = 0;
        bool playing = false, paused = false, fading = false;
        bool silent = false;  // its sample could not be loaded: plays in silence
        float fade = 1.0f;
        float rpm = -1.0f, load = 1.0f;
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
