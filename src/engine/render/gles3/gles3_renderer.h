#pragma once
// The OpenGL ES 3.0 renderer: the world through its cameras, then the GUI record. Needs a
// current GL ES 3.0 context (the SDL platform makes one). After the context is lost (an
// Android app sent to the background) call contextLost(); every GL object is made again on
// the next frame.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/gles3/render_passes.h"
#include "engine/render/renderer.h"

namespace engine {

namespace gles3 {
class GpuCache;
class SceneDrawer;
class GuiDrawer;
struct SceneView;
class SceneCollector;
class EdgeFilter;
class ScaledView;
class ProgramWarmup;
}  // namespace gles3

class Gles3Renderer : public Renderer {
public:
    Gles3Renderer();
    ~Gles3Renderer() override;

    void renderFrame(const World& world, const std::vector<GuiRecord>& gui, int width, int height) override;
    RenderStats stats() const override { return stats_; }
    bool screenshot(const std::string& path) override;
    // A scene on its way in is drawn out of sight over its loading frames (program_warmup.h).
    bool preparesScenes() const override { return prepareScenes_; }
    void setScenePreparation(bool on) { prepareScenes_ = on; }  // off: as before it (benchmarks)
    bool prepareScene(const World& preview, bool fresh) override;
    const gles3::ProgramWarmup& warmup() const { return *warmup_; }

    // Draws a scene description directly (tools, tests, benchmarks).
    void renderView(const gles3::SceneView& view, const std::vector<GuiRecord>& gui, const std::string& fontFile,
                    int width, int height);
    void contextLost();
    // Smooth edges by a post-process pass over the 3-D view (the GUI stays sharp).
    void setEdgeFilter(bool on) { edgeFilterOn_ = on; }
    bool edgeFilter() const { return edgeFilterOn_; }
    // The particles' cheaper drawing (puffs cut to where they show); off draws every puff
    // whole, the benchmark's and the render tests' picture to compare with.
    void setParticleShortcuts(bool on);
    // Low detail: see DetailLevel and SceneDrawer::setDetail.
    void setDetail(DetailLevel level) override;
    DetailLevel detail() const { return detail_; }
    void setViewScale(float scale) override { viewScale_ = scale; }
    // Which passes the following frames draw, with a call at the start of each (benchmarks).
    void setPassControl(const gles3::PassControl& control);
    // Counters since start: uploads of meshes/textures and rebuilds of tyre-mark batches.
    int uploads() const;
    int batchRebuilds() const;
    // Reads back the last frame (RGBA rows top to bottom).
    bool readPixels(std::vector<unsigned char>& rgba, int& width, int& height);

private:
    void useSkinFonts();  // the font files of the GUI skin in force
    std::unique_ptr<gles3::GpuCache> cache_;
    std::unique_ptr<gles3::SceneDrawer> scene_;
    std::unique_ptr<gles3::GuiDrawer> gui_;
    std::unique_ptr<gles3::SceneView> view_;
    std::unique_ptr<gles3::SceneCollector> collector_;
    std::unique_ptr<gles3::EdgeFilter> edgeFilter_;
    std::unique_ptr<gles3::ScaledView> scaled_;
    std::unique_ptr<gles3::ProgramWarmup> warmup_;
    float viewScale_ = 1.0f;
    bool edgeFilterOn_ = false;
    bool prepareScenes_ = true;
    DetailLevel detail_ = DetailLevel::High;
    RenderStats stats_;
    gles3::PassControl passes_;
    int width_ = 0, height_ = 0;
    long frames_ = 0;
    std::string fontFile_, boldFontFile_, fontResource_;
};

}  // namespace engine
