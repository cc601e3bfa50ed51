#include "engine/render/gles3/gles3_renderer.h"

#include <GLES3/gl3.h>

#include <stb_image_write.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/core/log.h"
#include "engine/render/gles3/edge_filter.h"
#include "engine/render/gles3/gpu_cache.h"
#include "engine/render/gles3/gui_drawer.h"
#include "engine/render/gles3/program_warmup.h"
#include "engine/render/gles3/scene_drawer.h"
#include "engine/render/gles3/scaled_view.h"
#include "engine/render/gles3/scene_view.h"
#include "engine/resources/font_face.h"
#include "engine/resources/mesh.h"

namespace engine {

namespace {
// The software rasteriser allocates its textures, buffers and compiled shaders with malloc,
// megabytes at a time, and frees many of them again (uploads, shader variants, rebuilt
// batches). glibc raises its mmap and trim thresholds after each such free, so that later
// big blocks land in the heap and stay resident once freed. Fixed thresholds keep blocks of
// a quarter megabyte and more in their own mappings, returned whole when freed.
void keepBigBlocksOutOfTheHeap() {
#if defined(__GLIBC__)
    constexpr int kThreshold = 256 * 1024;
    mallopt(M_MMAP_THRESHOLD, kThreshold);
    mallopt(M_TRIM_THRESHOLD, kThreshold);
#endif
}
}  // namespace

Gles3Renderer::Gles3Renderer()
    : cache_(std::make_unique<gles3::GpuCache>()),
      scene_(std::make_unique<gles3::SceneDrawer>(*cache_)),
      gui_(std::make_unique<gles3::GuiDrawer>(*cache_)),
      view_(std::make_unique<gles3::SceneView>()),
      collector_(std::make_unique<gles3::SceneCollector>()),
      edgeFilter_(std::make_unique<gles3::EdgeFilter>()),
      scaled_(std::make_unique<gles3::ScaledView>()),
      warmup_(std::make_unique<gles3::ProgramWarmup>()) {
    keepBigBlocksOutOfTheHeap();
    auto text = [](GLenum e) {
        const GLubyte* s = glGetString(e);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    Log::info("Renderer: " + text(GL_RENDERER) + ", " + text(GL_VERSION));
}

Gles3Renderer::~Gles3Renderer() {
    edgeFilter_.reset();
    scaled_.reset();
    warmup_.reset();
    gui_.reset();
    scene_.reset();
    cache_.reset();
}

void Gles3Renderer::renderFrame(const World& world, const std::vector<GuiRecord>& gui, int width, int height) {
    collector_->collect(world, *view_);
    if (detail_ == DetailLevel::Low)
        for (gles3::DrawItem& it : view_->items)
            if (it.mesh && it.mesh->coarser) it.mesh = it.mesh->coarser;
    useSkinFonts();
    renderView(*view_, gui, fontFile_, width, height);
}

void Gles3Renderer::useSkinFonts() {
    const std::string& font = Gui::skin().font;
    if (font != fontResource_ || fontFile_.empty()) {
        const FontFace::Pair& faces = FontFace::forSkin(font);
        fontResource_ = font;
        fontFile_ = faces.regular->file();
        boldFontFile_ = faces.bold->file();
    }
}

void Gles3Renderer::renderView(const gles3::SceneView& view, const std::vector<GuiRecord>& gui,
                               const std::string& fontFile, int width, int height) {
    stats_ = {};
    width_ = width;
    height_ = height;
    const bool filtered = edgeFilterOn_ && edgeFilter_->begin(width, height);
    const bool scaled = !filtered && viewScale_ < 0.999f && scaled_->begin(width, height, viewScale_);
    if (scaled) {
        scene_->draw(view, scaled_->width(), scaled_->height(), stats_);
        scaled_->finish(width, height);
    } else {
        scene_->draw(view, width, height, stats_);
    }
    if (filtered) edgeFilter_->apply();
    if (passes_.begin(gles3::Pass::Hud)) gui_->draw(gui, fontFile, fontFile == fontFile_ ? boldFontFile_ : std::string(), width, height, stats_);
    cache_->releasePixels();  // the pictures uploaded in this frame are the driver's now
    if (++frames_ % 120 == 0) cache_->sweep();
    gles3::checkGl("frame");
}

bool Gles3Renderer::prepareScene(const World& preview, bool fresh) {
    // A frame that made the preview (the scene's pictures and models read) draws none of it;
    // the others spend about this much on it besides the frame they show.
    constexpr double kBudgetMs = 30.0;
    if (fresh) {
        warmup_->begin(preview, detail_, viewScale_);
        return false;
    }
    useSkinFonts();
    const bool ready = warmup_->step(*scene_, *gui_, fontFile_, kBudgetMs);
    cache_->releasePixels();  // as after a frame: the uploaded pictures are the driver's now
    return ready;
}

void Gles3Renderer::setParticleShortcuts(bool on) { scene_->particles().setShortcuts(on); }

void Gles3Renderer::setDetail(DetailLevel level) {
    if (level == detail_) return;
    detail_ = level;
    scene_->setDetail(level);
}

void Gles3Renderer::setPassControl(const gles3::PassControl& control) {
    passes_ = control;
    scene_->setPassControl(&passes_);
}

void Gles3Renderer::contextLost() {
    cache_->forgetAll();
    scene_->forgetAll();
    gui_->forgetAll();
    edgeFilter_->forget();
    scaled_->forget();
    warmup_->forget();
    Log::info("Renderer: GL context lost; GL objects will be made again");
}

int Gles3Renderer::uploads() const { return cache_->uploads(); }
int Gles3Renderer::batchRebuilds() const { return scene_->batcher().rebuilds(); }

bool Gles3Renderer::readPixels(std::vector<unsigned char>& rgba, int& width, int& height) {
    if (width_ <= 0 || height_ <= 0) return false;
    width = width_;
    height = height_;
    std::vector<unsigned char> raw(static_cast<std::size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    rgba.resize(raw.size());
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y)  // GL rows come bottom-up
        std::copy_n(&raw[static_cast<std::size_t>(height - 1 - y) * row], row, &rgba[static_cast<std::size_t>(y) * row]);
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

bool Gles3Renderer::screenshot(const std::string& path) {
    std::vector<unsigned char> px;
    int w = 0, h = 0;
    if (!readPixels(px, w, h)) return false;
    if (!stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4)) {
        Log::error("Renderer: cannot write screenshot " + path);
        return false;
    }
    return true;
}

}  // namespace engine
