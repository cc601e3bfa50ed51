#include "engine/testing/harness.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/core/game_time.h"

namespace engine::testing {

namespace {
std::string makeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dragrace-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return std::filesystem::temp_directory_path().string();
    return pattern;
}
// The middle of the part of a control that shows: a button half scrolled out of its view is
// pressed where it can be seen.
Vec2 visibleCenter(const GuiRecord& r) {
    if (!r.clipped) return r.rect.center();
    const float x0 = std::max(r.rect.x, r.clip.x), y0 = std::max(r.rect.y, r.clip.y);
    const float x1 = std::min(r.rect.x + r.rect.width, r.clip.x + r.clip.width);
    const float y1 = std::min(r.rect.y + r.rect.height, r.clip.y + r.clip.height);
    return Vec2((x0 + x1) * 0.5f, (y0 + y1) * 0.5f);
}
}  // namespace

Harness::Harness(HarnessOptions options) : options_(std::move(options)) {
    Log::clearCaptured();
    Log::setEcho(options_.echoLog);
    tempDir_ = makeTempDir();
    storePath_ = options_.storePath.empty() ? tempDir_ + "/store.db" : options_.storePath;

    auto platform = std::make_unique<HeadlessPlatform>(options_.width, options_.height);
    platform->setLanguage(options_.language);
    platform->setUserDataFolder(tempDir_);
    platform_ = platform.get();

    EngineConfig config;
    config.storePath = storePath_;
    config.seed = options_.seed;
    std::unique_ptr<Renderer> renderer = options_.renderer ? options_.renderer() : nullptr;
    if (!renderer) renderer = std::make_unique<NullRenderer>();
    engine_ = std::make_unique<Engine>(std::move(platform), std::move(renderer),
                                       options_.audio ? options_.audio() : makeNullAudioBackend(), config);
}

Harness::~Harness() {
    engine_.reset();
    std::error_code ec;
    std::filesystem::remove_all(tempDir_, ec);
    Log::setEcho(true);
}

bool Harness::loadScene(const std::string& name) {
    if (!world().loadScene(name)) return false;
    runFrames(1);
    return world().activeSceneName() == name;
}

void Harness::runFrames(int n, double frameSeconds) {
    for (int i = 0; i < n; ++i) engine_->runFrame(frameSeconds);
}

void Harness::runSeconds(double seconds, double frameSeconds) {
    if (!(frameSeconds > 0.0)) return;
    // Whole frames; a rounding remainder below a thousandth of a frame is not a frame.
    const long frames = static_cast<long>(std::ceil(seconds / frameSeconds - 1e-3));
    for (long i = 0; i < frames; ++i) engine_->runFrame(frameSeconds);
}

bool Harness::runUntil(const std::function<bool()>& done, double maxSeconds) {
    double elapsed = 0.0;
    while (!done()) {
        if (elapsed >= maxSeconds) return false;
        engine_->runFrame(Time::kFixedStep);
        elapsed += Time::kFixedStep;
    }
    return true;
}

bool Harness::runUntilScene(const std::string& name, double maxSeconds) {
    return runUntil([&] { return world().activeSceneName() == name && !world().loadInProgress(); }, maxSeconds);
}

const std::vector<GuiRecord>& Harness::gui() const { return Gui::lastRepaint(); }

const GuiRecord* Harness::findControl(std::string_view text, std::optional<GuiRecord::Kind> kind) const {
    // One that shows comes first; a control scrolled wholly out of its scroll view is still
    // drawn (its layout can be read) but only found when no other matches.
    const GuiRecord* hidden = nullptr;
    for (const auto& r : gui()) {
        if (r.text != text || (kind && r.kind != *kind)) continue;
        if (r.visible()) return &r;
        if (!hidden) hidden = &r;
    }
    return hidden;
}

int Harness::countControls(std::string_view text) const {
    int n = 0;
    for (const auto& r : gui()) n += r.text == text;
    return n;
}

bool Harness::press(std::string_view text) {
    // Buttons first: a label with the same text is not what a player presses.
    const GuiRecord* r = findControl(text, GuiRecord::Kind::Button);
    if (!r || !r->visible()) r = findControl(text);
    // A control scrolled out of its view cannot be touched.
    if (!r || !r->visible()) return false;
    tap(visibleCenter(*r));
    return true;
}

void Harness::tap(Vec2 point) {
    platform_->touchDown(point);
    runFrames(1);
    platform_->touchUp();
    runFrames(1);
}

void Harness::drag(Vec2 from, Vec2 delta, int frames) {
    platform_->touchDown(from);
    runFrames(1);
    const int steps = std::max(1, frames);
    for (int i = 1; i <= steps; ++i) {
        platform_->touchMove(from + delta * (static_cast<float>(i) / static_cast<float>(steps)));
        runFrames(1);
    }
    platform_->touchUp();
    runFrames(1);
}

void Harness::pressBack() { pressKey(Key::Back); }

void Harness::pressKey(Key k) {
    platform_->pressKey(k);
    runFrames(1);
}

}  // namespace engine::testing
