#include "engine/core/engine.h"

#include <algorithm>
#include <chrono>

#include "engine/audio/audio.h"
#include "engine/core/frame_report.h"
#include "engine/core/game_time.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/prefs/pref_store.h"
#include "engine/resources/resources.h"

namespace engine {

namespace {
Engine* gCurrent = nullptr;
// A press that travels farther than this before it is let go is a drag, not a press.
constexpr float kDragMillimetres = 4.0f;
}  // namespace

Engine* Engine::current() { return gCurrent; }

Engine::Engine(std::unique_ptr<Platform> platform, std::unique_ptr<Renderer> renderer,
               std::unique_ptr<AudioBackend> audio, const EngineConfig& config)
    : platform_(std::move(platform)), renderer_(std::move(renderer)) {
    gCurrent = this;
    Time::reset();
    std::uint64_t seed = config.seed;
    if (seed == 0) seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) | 1u;
    Random::seed(seed);
    // The cosmetic stream has its own seed, so drawing from it never shifts the game stream.
    CosmeticRandom::seed(seed ^ 0xC05E71C5A11D00DFull);

    // Headless, nothing reads a picture's pixels: a scene's first load decodes none.
    Resources::setPixelsAtLoad(renderer_->drawsPictures());
    Prefs::open(config.storePath);
    const std::string bank = config.bankPath.empty() ? Resources::resolve("audio/bank", ".json") : config.bankPath;
    Audio::init(std::move(audio), bank);
    Gui::resetState();
    Gui::hideFocus();

    world_ = std::make_unique<World>();
    world_->onLoadNow = [this] { prepareLoadNow(); };
    if (!config.firstScene.empty() && world_->loadScene(config.firstScene)) world_->endOfFrame();
}

Engine::~Engine() {
    world_->endAll();  // scripts end while the engine and its world are still reachable
    world_.reset();
    Audio::shutdown();
    Prefs::close();
    Resources::setPixelsAtLoad(true);
    if (gCurrent == this) gCurrent = nullptr;
}

bool Engine::keyDownSinceFixedStep(Key k) const { return (fixedKeys_ & keyBit(k)) != 0; }

void Engine::runFrame(double realSeconds) {
    const double cpu0 = timeWork_ ? threadCpuSeconds() : 0.0;
    inFrame_ = true;
    const double dt = std::clamp(realSeconds, 0.0, static_cast<double>(Time::kMaxFrameTime));

    events_.clear();
    platform_->pollEvents(events_);
    frameKeys_ = 0;
    for (int k = 0; k < static_cast<int>(Key::Count); ++k)
        if (platform_->keyWentDown(static_cast<Key>(k))) frameKeys_ |= keyBit(static_cast<Key>(k));
    fixedKeys_ |= frameKeys_;

    Time::advanceFrame(dt);
    accumulator_ += dt;
    const double step = Time::kFixedStep;
    // The tolerance keeps float frame times that add up to a whole step from losing one.
    while (accumulator_ + 1e-9 >= step) {
        accumulator_ -= step;
        Time::beginFixedStep();
        inFixedStep_ = true;
        world_->runFixedUpdate();
        inFixedStep_ = false;
        Time::endFixedStep();
        fixedKeys_ = 0;
    }
    if (accumulator_ < 0.0) accumulator_ = 0.0;

    world_->runUpdate();
    world_->runSequences();
    world_->advanceParticles(static_cast<float>(dt));
    world_->endOfFrame();

    runGuiPasses();
    const double render0 = timeWork_ ? threadCpuSeconds() : 0.0;
    prepareIncomingScene();
    renderer_->renderFrame(*world_, Gui::lastRepaint(), platform_->screenWidth(), platform_->screenHeight());
    const double render1 = timeWork_ ? threadCpuSeconds() : 0.0;
    followMainCamera();
    Audio::update(static_cast<float>(dt));
    // Writes held back by another program's lock are tried again about once a second.
    if (++framesSinceFlush_ >= 30) {
        framesSinceFlush_ = 0;
        Prefs::flushHeld();
    }
    ++frames_;
    if (timeWork_) workCpu_ = (threadCpuSeconds() - cpu0) - (render1 - render0);
    if (afterFrame) afterFrame(*this);
    inFrame_ = false;
}

void Engine::prepareIncomingScene() {
    if (!world_->loadInProgress() || !renderer_->preparesScenes()) return;
    const bool fresh = !world_->previewComplete();  // a frame that builds a part of it
    const World* preview = world_->pendingPreview();
    world_->holdSwap(preview && !renderer_->prepareScene(*preview, fresh));
}

void Engine::prepareLoadNow() {
    // Inside a frame the scene comes in at that frame's end: made ready there, it would cost
    // that frame as much.
    if (inFrame_ || !renderer_->preparesScenes()) return;
    const World* preview = world_->pendingPreview();
    while (preview && !world_->previewComplete()) preview = world_->pendingPreview();
    if (!preview) return;
    renderer_->prepareScene(*preview, true);
    while (!renderer_->prepareScene(*preview, false)) {
    }
}

void Engine::followMainCamera() {
    // The listener stands where the scene is seen from; with no camera shown it stays put.
    const Camera* camera = world_->mainCamera();
    if (!camera) return;
    const Transform& t = camera->gameObject()->transform();
    const Vec3 p = t.position();
    const Quat r = t.rotation();
    if (listenerPlaced_ && p == listenerPosition_ && r == listenerRotation_) return;
    listenerPlaced_ = true;
    listenerPosition_ = p;
    listenerRotation_ = r;
    Audio::setListener(p, r * Vec3(0.0f, 0.0f, 1.0f), r * Vec3(0.0f, 1.0f, 0.0f));
}

void Engine::runGuiPasses() {
    // One pass per pointer event of this frame, then the repaint pass that is drawn.
    for (std::size_t i = 0; i < events_.size(); ++i) {
        const GuiEvent e = events_[i];
        Gui::beginPass(e);
        world_->runGuiPass();
        Gui::endPass();
    }
    // The frame's keys reach the GUI's focus on the repaint pass, once per frame.
    Gui::setDragThreshold(kDragMillimetres * platform_->pixelsPerMillimetre());
    Gui::setNavigationKeys(frameKeys_);
    Gui::beginPass(GuiEvent{GuiEventType::Repaint, Vec2(0.0f)});
    world_->runGuiPass();
    Gui::endPass();
}

}  // namespace engine
