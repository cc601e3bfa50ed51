#pragma once
// Event-based audio. A bank file (assets/audio/bank.json) maps event paths such as
// "event:/mustang" to sound definitions; instances are created by path (invalid when the
// path is unknown), started, stopped with fade-out, released, paused, positioned in 3-D and
// given named float parameters ("rpm", "load"); one-shots play at a position. The listener
// follows the active camera. The back end (OpenAL, or the recording null back end) does the
// mixing; every call also lands in the call record that tests read.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/transform.h"

namespace engine {

// An engine loop recorded at one engine speed, on and off the throttle.
struct RpmLayer {
    float rpm = 0.0f;
    std::string sample;
    std::string offLoadSample;  // optional
};

// One sound definition of the bank.
struct SoundDef {
    std::string path;          // event path
    std::string kind;          // "engine", "loop", "oneshot", "music"
    std::string sample;        // resource path of the sound file (assets/<sample>.wav)
    float volume = 1.0f;
    bool loop = false;
    bool spatial = true;       // 3-D positioned
    float fadeOut = 0.3f;      // seconds of fade on a stop with fade-out
    // Engine sounds: the sample is recorded at `baseRpm` and pitched by rpm / baseRpm
    // within [minPitch, maxPitch]; "load" blends between offLoadVolume and volume.
    float baseRpm = 0.0f;
    float minPitch = 0.5f;
    float maxPitch = 2.5f;
    float offLoadVolume = 0.6f;
    std::string offLoadSample;  // optional second sample heard with the throttle closed
    // Engine sounds recorded at several speeds (rising rpm): each layer is pitched by
    // rpm / its own rpm, and the two around the engine speed are crossfaded. Empty: the one
    // sample at baseRpm.
    std::vector<RpmLayer> rpmLayers;
    // Engine sounds: seconds of the ignition cut heard when the throttle closes (load falls
    // through one half): the mix dips and comes back over that time. 0: none.
    float shiftCut = 0.0f;
};

struct AudioCall {
    enum class Kind { Create, CreateInvalid, Start, Stop, Release, Pause, Position, Parameter, OneShot, Listener };
    Kind kind;
    std::uint32_t instance = 0;  // 0 for invalid instances and one-shots
    std::string path;
    std::string parameter;
    float value = 0.0f;  // parameter value, or 1/0 for pause and fade-out
    Vec3 position{0.0f};
};

// What a back end implements; ids come from the AudioSystem.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void create(std::uint32_t id, const SoundDef& def) = 0;
    virtual void start(std::uint32_t id) = 0;
    virtual void stop(std::uint32_t id, bool fadeOut) = 0;
    virtual void release(std::uint32_t id) = 0;
    virtual void setPaused(std::uint32_t id, bool paused) = 0;
    virtual void setPosition(std::uint32_t id, Vec3 p) = 0;
    virtual void setParameter(std::uint32_t id, std::string_view name, float value) = 0;
    virtual bool isPlaying(std::uint32_t id) const = 0;
    virtual void playOneShot(const SoundDef& def, Vec3 p) = 0;
    virtual void setListener(Vec3 position, Vec3 forward, Vec3 up) = 0;
    virtual void update(float /*dt*/) {}
};

class EventInstance {
public:
    EventInstance() = default;
    bool isValid() const;
    void start();
    void stop(bool fadeOut = true);
    void release();
    void setPaused(bool paused);
    bool paused() const;
    void set3DPosition(Vec3 p);
    void setParameter(std::string_view name, float value);
    bool isPlaying() const;
    std::uint32_t id() const { return id_; }

private:
    friend class Audio;
    explicit EventInstance(std::uint32_t id) : id_(id) {}
    std::uint32_t id_ = 0;
};

class Audio {
public:
    static EventInstance createInstance(std::string_view path);
    static void playOneShot(std::string_view path, Vec3 position);
    static void setListener(Vec3 position, Vec3 forward, Vec3 up);
    static bool hasEvent(std::string_view path);

    // --- engine and test use ---
    // Loads the bank and installs the back end (the null back end when `backend` is empty).
    static void init(std::unique_ptr<AudioBackend> backend, const std::string& bankPath);
    static void shutdown();
    static void update(float dt);
    // Every call since the last clear. Bounded: once it holds 16 384 entries the older half of
    // the Position, Parameter and Listener calls is dropped (other kinds are kept up to 65 536).
    static const std::vector<AudioCall>& calls();
    static void clearCalls();
    static std::size_t droppedCalls();  // entries thinned out since the last clear
    static const SoundDef* event(std::string_view path);
    static AudioBackend* backend();
    // Parses a bank document; false (and one log line) when it is not a valid bank.
    static bool parseBank(std::string_view json, std::vector<SoundDef>& out);
};

// Back end that only keeps state (playing, paused) so isPlaying() answers like a real one.
std::unique_ptr<AudioBackend> makeNullAudioBackend();

}  // namespace engine
