/*
 * Plays the game's sounds through OpenAL, keeping one voice per instance ID with one or more
 * layers of sources. create() builds the sources from the sound definition; later calls change the
 * voice's state, and apply() turns that state into pitch and gain. Sample buffers are cached by
 * name and shared by voices and one-shots until the destructor frees them. Fades, shift cuts and
 * the clearing away of finished one-shots advance only in update(), so it has to be called
 * steadily with the elapsed seconds.
 */
#include "engine/audio/openal/openal_backend.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>

#include "engine/audio/openal/wav_file.h"
#include "engine/core/log.h"
#include "engine/resources/resources.h"

namespace engine {

namespace {
// Each one-shot holds a source of its own until it ends, so this bounds what a burst of them can
// take.
constexpr std::size_t kMaxOneShots = 24;

// Scene frame (left-handed, +z forward) to OpenAL's right-handed frame.
Vec3 toAl(Vec3 v) { return {v.x, v.y, -v.z}; }

// No effect sends: the game plays no reverb or filters, and every one of OpenAL's 256 voices
// keeps mixing state per send (0.8 MB for the default two).
const ALCint kContextAttributes[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};

// Engine, loop and music sounds repeat whatever their loop flag says; the flag matters for other
// kinds.
bool loops(const SoundDef& d) { return d.loop || d.kind == "engine" || d.kind == "loop" || d.kind == "music"; }
}  // namespace

std::unique_ptr<OpenAlBackend> OpenAlBackend::openDevice() {
    ALCdevice* dev = alcOpenDevice(nullptr);
    if (!dev) {
        Log::warning("Audio: no sound device; the game plays silently");
        return nullptr;
    }
    ALCcontext* ctx = alcCreateContext(dev, kContextAttributes);
    if (!ctx || !alcMakeContextCurrent(ctx)) {
        Log::warning("Audio: the sound device gives no context; the game plays silently");
        // The context has to go before its device is closed.
        if (ctx) alcDestroyContext(ctx);
        alcCloseDevice(dev);
        return nullptr;
    }
    // From here on the object owns device and context, and its destructor releases them.
    std::unique_ptr<OpenAlBackend> b(new OpenAlBackend());
    b->device_ = dev;
    b->context_ = ctx;
    ALCint rate = 0;
    alcGetIntegerv(dev, ALC_FREQUENCY, 1, &rate);
    b->sampleRate_ = rate;
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    return b;
}

// Opens a device that mixes only when renderSamples() asks for it, instead of playing aloud. The
// two entry points belong to an OpenAL extension, so they are looked up at run time.
std::unique_ptr<OpenAlBackend> OpenAlBackend::openLoopback(int sampleRate) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        Log::warning("Audio: OpenAL has no loopback device");
        return nullptr;
    }
    auto openFn = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto renderFn = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!openFn || !renderFn) return nullptr;
    ALCdevice* dev = openFn(nullptr);
    if (!dev) return nullptr;
    // Attribute pairs closed by a 0. The format is fixed as 16-bit stereo, so a buffer given to
    // renderSamples() needs two values per frame.
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                            ALC_FREQUENCY, sampleRate, ALC_MAX_AUXILIARY_SENDS, 0, 0};
    ALCcontext* ctx = alcCreateContext(dev, attrs);
    if (!ctx || !alcMakeContextCurrent(ctx)) {
        if (ctx) alcDestroyContext(ctx);
        alcCloseDevice(dev);
        return nullptr;
    }
    std::unique_ptr<OpenAlBackend> b(new OpenAlBackend());
    b->device_ = dev;
    b->context_ = ctx;
    b->loopback_ = true;
    b->sampleRate_ = sampleRate;
    b->renderFn_ = reinterpret_cast<void*>(renderFn);
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    return b;
}

// OpenAL calls act on the current context, so this one is made current first. Sources go before
// buffers because a buffer still attached to a source cannot be deleted, and the context goes
// before the device.
OpenAlBackend::~OpenAlBackend() {
    alcMakeContextCurrent(static_cast<ALCcontext*>(context_));
    for (auto& [id, v] : voices_) destroyVoice(v);
    for (auto& v : fadingReleased_) destroyVoice(v);
    for (ALuint s : oneShots_) alDeleteSources(1, &s);
    for (auto& [path, b] : buffers_)
        if (b) alDeleteBuffers(1, &b);
    alcMakeContextCurrent(nullptr);
    if (context_) alcDestroyContext(static_cast<ALCcontext*>(context_));
    if (device_) alcCloseDevice(static_cast<ALCdevice*>(device_));
}

// Returns 0 when there is no usable sample. Failures are cached too, so a missing file is searched
// for and logged once and not at every use.
unsigned OpenAlBackend::buffer(const std::string& sample) {
    if (sample.empty()) return 0;
    auto it = buffers_.find(sample);
    if (it != buffers_.end()) return it->second;
    unsigned name = 0;
    const std::string file = Resources::resolve(sample, ".wav");
    WavSound wav;
    std::string error;
    if (file.empty()) {
        Log::error("Audio: sample " + sample + ".wav not found");
    } else if (!loadWav(file, wav, error)) {
        Log::error("Audio: sample " + file + ": " + error);
    } else {
        ALuint b = 0;
        alGenBuffers(1, &b);
        // The size is in bytes: 1000 samples of 16 bits make 2000. OpenAL positions only mono
        // buffers in space.
        alBufferData(b, AL_FORMAT_MONO16, wav.samples.data(), static_cast<ALsizei>(wav.samples.size() * 2), wav.sampleRate);
        if (alGetError() == AL_NO_ERROR) name = b;
        else alDeleteBuffers(1, &b);
    }
    buffers_.emplace(sample, name);
    return name;
}

unsigned OpenAlBackend::makeSource(unsigned buf, const SoundDef& def, bool loop) {
    ALuint s = 0;
    alGenSources(1, &s);
    if (alGetError() != AL_NO_ERROR) return 0;
    if (buf) alSourcei(s, AL_BUFFER, static_cast<ALint>(buf));
    alSourcei(s, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    // A sound that is not spatial sits at the listener's own position with no rolloff, so distance
    // never changes its loudness.
    alSourcei(s, AL_SOURCE_RELATIVE, def.spatial ? AL_FALSE : AL_TRUE);
    alSource3f(s, AL_POSITION, 0, 0, 0);
    // With the clamped inverse distance model a sound is at full gain up to 6 units away, and at
    // 12 units it has 6 / (6 + (12 - 6)) = 0.5 of it.
    alSourcef(s, AL_REFERENCE_DISTANCE, 6.0f);
    alSourcef(s, AL_ROLLOFF_FACTOR, def.spatial ? 1.0f : 0.0f);
    alSourcef(s, AL_GAIN, std::max(0.0f, def.volume));
    return s;
}

OpenAlBackend::Voice* OpenAlBackend::find(std::uint32_t id) {
    auto it = voices_.find(id);
    return it == voices_.end() ? nullptr : &it->second;
}
const OpenAlBackend::Voice* OpenAlBackend::find(std::uint32_t id) const {
    auto it = voices_.find(id);
    return it == voices_.end() ? nullptr : &it->second;
}

void OpenAlBackend::create(std::uint32_t id, const SoundDef& def) {
    // An ID used again replaces its voice, whose sources must be deleted here or they would be
    // lost.
    if (auto* old = find(id)) destroyVoice(*old);
    Voice v;
    v.def = def;
    const bool loop = loops(def);
    const bool engine = def.kind == "engine";
    if (engine && !def.rpmLayers.empty()) {
        for (const RpmLayer& l : def.rpmLayers) {
            Layer layer;
            layer.rpm = l.rpm;
            layer.on = makeSource(buffer(l.sample), def, loop);
            if (!l.offLoadSample.empty()) layer.off = makeSource(buffer(l.offLoadSample), def, loop);
            v.layers.push_back(layer);
        }
        // The first layer's sample alone decides whether the voice counts as silent; buffer()
        // answers from its cache here.
        v.silent = buffer(def.rpmLayers.front().sample) == 0;
    } else {
        const unsigned buf = buffer(def.sample);
        v.silent = buf == 0;
        // A sound without rpm layers becomes a voice with a single layer, so the other methods
        // need no separate path for it.
        Layer layer;
        layer.rpm = def.baseRpm;
        layer.on = makeSource(buf, def, loop);
        if (engine && !def.offLoadSample.empty()) layer.off = makeSource(buffer(def.offLoadSample), def, loop);
        v.layers.push_back(layer);
    }
    voices_[id] = v;
    apply(voices_[id]);
}

namespace {
// Share of layer i at `rpm`: the two recorded speeds around it crossfade at equal power;
// below the first and above the last, that one alone.
template <class Layers>
float layerWeight(const Layers& layers, std::size_t i, float rpm) {
    const std::size_t n = layers.size();
    if (n == 1) return 1.0f;
    if (rpm <= layers.front().rpm) return i == 0 ? 1.0f : 0.0f;
    if (rpm >= layers.back().rpm) return i == n - 1 ? 1.0f : 0.0f;
    // Needs layers in rising rpm order; the bound on k keeps layer k + 1 in range. With layers at
    // 2000, 4000 and 6000 and an rpm of 3000, k is 0 and t is 0.5, so the first two each get about
    // 0.71, whose squares add up to 1.
    std::size_t k = 0;
    while (k + 2 < n && rpm >= layers[k + 1].rpm) ++k;
    const float t = (rpm - layers[k].rpm) / (layers[k + 1].rpm - layers[k].rpm);
    constexpr float kQuarterTurn = 1.5707963f;
    if (i == k) return std::cos(t * kQuarterTurn);
    if (i == k + 1) return std::sin(t * kQuarterTurn);
    return 0.0f;
}
// The mix's share during a shift cut: down to a fifth at once, back to whole over the cut.
float cutGain(float left, float length) {
    if (left <= 0.0f || length <= 0.0f) return 1.0f;
    // Squaring makes the return slow at first. Halfway through the cut, done is 0.5 and the gain
    // is 0.2 + 0.8 * 0.25 = 0.4.
    const float done = 1.0f - left / length;
    return 0.2f + 0.8f * done * done;
}
}  // namespace

void OpenAlBackend::apply(Voice& v) {
    const SoundDef& d = v.def;
    // Fade and shift cut multiply, so a voice can go through both at once.
    const float scale = v.fade * cutGain(v.cut, d.shiftCut);
    for (std::size_t i = 0; i < v.layers.size(); ++i) {
        const Layer& l = v.layers[i];
        float pitch = 1.0f, gain = d.volume, offGain = 0.0f;
        if (d.kind == "engine" && l.rpm > 0.0f) {
            // A negative rpm falls back to baseRpm, or to the layer's own speed when there is
            // none, which makes the ratio 1.
            const float rpm = v.rpm < 0.0f ? (d.baseRpm > 0.0f ? d.baseRpm : l.rpm) : v.rpm;
            // Sorting the two limits keeps std::clamp defined even if a definition has them
            // swapped. With the default limits, 6000 rpm on a layer recorded at 2000 gives 3, held
            // at 2.5.
            pitch = std::clamp(rpm / l.rpm, std::min(d.minPitch, d.maxPitch), std::max(d.minPitch, d.maxPitch));
            const float load = std::clamp(v.load, 0.0f, 1.0f);
            const float w = layerWeight(v.layers, i, rpm);
            if (l.off) {  // two samples crossfaded by the throttle
                gain = d.volume * load * w;
                offGain = d.offLoadVolume * (1.0f - load) * w;
            } else {
                // One sample serves both throttle states. With volume 1, offLoadVolume 0.6 and
                // load 0.25, the gain is 0.6 + 0.4 * 0.25 = 0.7 before the layer's share.
                gain = (d.offLoadVolume + (d.volume - d.offLoadVolume) * load) * w;
            }
        }
        pitch = std::max(pitch, 0.01f);
        if (l.on) {
            alSourcef(l.on, AL_PITCH, pitch);
            alSourcef(l.on, AL_GAIN, std::max(0.0f, gain * scale));
        }
        if (l.off) {
            alSourcef(l.off, AL_PITCH, pitch);
            alSourcef(l.off, AL_GAIN, std::max(0.0f, offGain * scale));
        }
    }
}

void OpenAlBackend::start(std::uint32_t id) {
    Voice* v = find(id);
    if (!v) return;
    v->playing = true;
    // Starting during a fade-out cancels it and brings back the full volume.
    v->fading = false;
    v->fade = 1.0f;
    apply(*v);
    if (v->paused) return;  // starts when unpaused
    v->eachSource([](ALuint s) { alSourcePlay(s); });
}

void OpenAlBackend::stop(std::uint32_t id, bool fadeOut) {
    Voice* v = find(id);
    if (!v) return;
    // Read before the flag is cleared. A second stop during a fade finds it false and so cuts the
    // sound off at once.
    const bool wasPlaying = v->playing;
    v->playing = false;
    if (fadeOut && wasPlaying && v->def.fadeOut > 0.0f && !v->paused) {
        v->fading = true;  // ramped down in update()
        return;
    }
    v->fading = false;
    v->eachSource([](ALuint s) { alSourceStop(s); });
}

void OpenAlBackend::destroyVoice(Voice& v) {
    v.eachSource([](ALuint s) {
        alSourceStop(s);
        alDeleteSources(1, &s);
    });
    // OpenAL may hand the same numbers to new sources, so the voice must not keep them.
    for (Layer& l : v.layers) l.on = l.off = 0;
}

void OpenAlBackend::release(std::uint32_t id) {
    auto it = voices_.find(id);
    if (it == voices_.end()) return;
    // The copy takes over the sources, and update() deletes them when the fade ends. Erasing the
    // map entry therefore leaves them alone.
    if (it->second.fading) {
        fadingReleased_.push_back(it->second);  // a released sound still finishes its fade
    } else {
        destroyVoice(it->second);
    }
    voices_.erase(it);
}

void OpenAlBackend::setPaused(std::uint32_t id, bool paused) {
    Voice* v = find(id);
    // A repeated call must do nothing, since playing a source that already plays would start it
    // from the beginning.
    if (!v || v->paused == paused) return;
    v->paused = paused;
    // Covers a voice started while paused, which first sounds here, and one paused in the middle
    // of its fade.
    const bool resume = v->playing || v->fading;
    v->eachSource([&](ALuint s) {
        if (paused) {
            ALint state = 0;
            alGetSourcei(s, AL_SOURCE_STATE, &state);
            if (state == AL_PLAYING) alSourcePause(s);
        } else if (resume) {
            alSourcePlay(s);
        }
    });
}

void OpenAlBackend::setPosition(std::uint32_t id, Vec3 p) {
    Voice* v = find(id);
    // Sounds that are not spatial keep their place at the listener.
    if (!v || !v->def.spatial) return;
    const Vec3 a = toAl(p);
    v->eachSource([&](ALuint s) { alSource3f(s, AL_POSITION, a.x, a.y, a.z); });
}

void OpenAlBackend::setParameter(std::uint32_t id, std::string_view name, float value) {
    Voice* v = find(id);
    if (!v) return;
    if (name == "rpm") {
        v->rpm = value;
    } else if (name == "load") {
        // Compares with the old load before it is overwritten, so only a fall through one half
        // begins a cut: 0.8 to 0.3 does, 0.3 to 0.2 does not.
        if (v->load >= 0.5f && value < 0.5f) v->cut = v->def.shiftCut;
        v->load = value;
    } else {
        return;
    }
    apply(*v);
}

bool OpenAlBackend::isPlaying(std::uint32_t id) const {
    const Voice* v = find(id);
    if (!v || !v->playing) return false;
    // Without a source or sample there is no playback state to ask for, so such a voice counts as
    // playing until it is stopped.
    if (!v->main() || v->silent) return true;
    if (v->paused) return true;
    ALint state = 0;
    alGetSourcei(v->main(), AL_SOURCE_STATE, &state);
    // A sound that does not loop reaches AL_STOPPED at its end and then reads as not playing, even
    // though no stop was called.
    return state == AL_PLAYING || state == AL_PAUSED || state == AL_INITIAL;
}

void OpenAlBackend::playOneShot(const SoundDef& def, Vec3 p) {
    const unsigned buf = buffer(def.sample);
    if (!buf) return;
    if (oneShots_.size() >= kMaxOneShots) {  // the oldest makes room
        ALuint s = oneShots_.front();
        alDeleteSources(1, &s);
        oneShots_.erase(oneShots_.begin());
    }
    ALuint s = makeSource(buf, def, false);
    if (!s) return;
    if (def.spatial) {
        const Vec3 a = toAl(p);
        alSource3f(s, AL_POSITION, a.x, a.y, a.z);
    }
    alSourcePlay(s);
    oneShots_.push_back(s);
}

void OpenAlBackend::setListener(Vec3 position, Vec3 forward, Vec3 up) {
    const Vec3 p = toAl(position), f = toAl(forward), u = toAl(up);
    alListener3f(AL_POSITION, p.x, p.y, p.z);
    const ALfloat orientation[6] = {f.x, f.y, f.z, u.x, u.y, u.z};
    alListenerfv(AL_ORIENTATION, orientation);
}

void OpenAlBackend::update(float dt) {
    // Returns true only on the step that ends the fade. With a fadeOut of 0.3 s, a step of 0.1 s
    // takes off a third; the lower bound on fadeOut avoids a division by zero.
    auto fadeStep = [&](Voice& v) {
        if (!v.fading) return false;
        v.fade -= dt / std::max(0.001f, v.def.fadeOut);
        if (v.fade <= 0.0f) {
            v.fade = 0.0f;
            v.fading = false;
            v.eachSource([](ALuint s) { alSourceStop(s); });
            return true;
        }
        apply(v);
        return false;
    };
    for (auto& [id, v] : voices_) {
        if (v.cut > 0.0f) {
            v.cut = std::max(0.0f, v.cut - dt);
            // A fading voice is left to fadeStep(), which applies the new cut along with the new
            // fade.
            if (!v.fading) apply(v);
        }
        fadeStep(v);
    }
    for (auto it = fadingReleased_.begin(); it != fadingReleased_.end();) {
        if (fadeStep(*it) || !it->fading) {
            destroyVoice(*it);
            it = fadingReleased_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = oneShots_.begin(); it != oneShots_.end();) {
        ALint state = 0;
        alGetSourcei(*it, AL_SOURCE_STATE, &state);
        // One-shots are made without looping, so each gets here by itself once its sample has
        // played out.
        if (state == AL_STOPPED) {
            ALuint s = *it;
            alDeleteSources(1, &s);
            it = oneShots_.erase(it);
        } else {
            ++it;
        }
    }
}

// Works only on a loopback back end and returns false, leaving the buffer untouched, on one that
// plays to a device.
bool OpenAlBackend::renderSamples(std::int16_t* out, int frames) {
    if (!loopback_ || !renderFn_) return false;
    reinterpret_cast<LPALCRENDERSAMPLESSOFT>(renderFn_)(static_cast<ALCdevice*>(device_), out, frames);
    return true;
}

// Reads the value back from OpenAL, so it includes fade, cut and load; 0 for an unknown ID.
float OpenAlBackend::gainOf(std::uint32_t id) const {
    const Voice* v = find(id);
    ALfloat g = 0.0f;
    if (v && v->main()) alGetSourcef(v->main(), AL_GAIN, &g);
    return g;
}

float OpenAlBackend::pitchOf(std::uint32_t id) const {
    const Voice* v = find(id);
    ALfloat p = 0.0f;
    if (v && v->main()) alGetSourcef(v->main(), AL_PITCH, &p);
    return p;
}

// Falls back to the silent back end, so the caller gets a working one even without a sound device.
std::unique_ptr<AudioBackend> makeOpenAlAudioBackend() {
    if (auto b = OpenAlBackend::openDevice()) return b;
    return makeNullAudioBackend();
}

}  // namespace engine
