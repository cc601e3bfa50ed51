// The silent back end: keeps each instance's state so that isPlaying() answers like a real
// back end would. An instance plays from start until stop or release; pausing does not end
// playback; one-shots are fire-and-forget and never count as playing.
#include <unordered_map>

#include "engine/audio/audio.h"

namespace engine {

namespace {

class NullAudioBackend : public AudioBackend {
public:
    void create(std::uint32_t id, const SoundDef&) override { voices_[id] = {}; }
    void start(std::uint32_t id) override {
        if (auto* v = find(id)) v->playing = true;
    }
    void stop(std::uint32_t id, bool) override {
        if (auto* v = find(id)) v->playing = false;
    }
    void release(std::uint32_t id) override { voices_.erase(id); }
    void setPaused(std::uint32_t id, bool paused) override {
        if (auto* v = find(id)) v->paused = paused;
    }
    void setPosition(std::uint32_t, Vec3) override {}
    void setParameter(std::uint32_t, std::string_view, float) override {}
    bool isPlaying(std::uint32_t id) const override {
        auto it = voices_.find(id);
        return it != voices_.end() && it->second.playing;
    }
    void playOneShot(const SoundDef&, Vec3) override {}
    void setListener(Vec3, Vec3, Vec3) override {}

private:
    struct Voice {
        bool playing = false;
        bool paused = false;
    };
    Voice* find(std::uint32_t id) {
        auto it = voices_.find(id);
        return it == voices_.end() ? nullptr : &it->second;
    }
    std::unordered_map<std::uint32_t, Voice> voices_;
};

}  // namespace

std::unique_ptr<AudioBackend> makeNullAudioBackend() { return std::make_unique<NullAudioBackend>(); }

}  // namespace engine
