#pragma once
// Draws a SceneView with GL ES 3.0: per camera (in depth order, each in its own normalised
// viewport) the sky gradient, glossy floors with what stands mirrored below them, opaque
// meshes (those sharing a world matrix merged, see merge_batcher.h), batched tyre marks,
// alpha-blended meshes back to front (decals, glass), then the particles. Whatever lies wholly
// outside a camera's view is skipped. One directional light and the scene's ambient colour
// light everything; light-probe renderers take the ambient probe colour instead; fog fades
// with distance.
#include <vector>

#include "engine/render/gles3/decal_cover.h"
#include "engine/render/gles3/frustum.h"
#include "engine/render/gles3/gl_program.h"
#include "engine/render/gles3/gpu_cache.h"
#include "engine/render/gles3/kept_view.h"
#include "engine/render/gles3/mark_batcher.h"
#include "engine/render/gles3/merge_pieces.h"
#include "engine/render/gles3/merge_batcher.h"
#include "engine/render/gles3/particle_drawer.h"
#include "engine/render/gles3/render_passes.h"
#include "engine/render/gles3/scene_view.h"
#include "engine/render/renderer.h"

namespace engine::gles3 {

class SceneDrawer {
public:
    explicit SceneDrawer(GpuCache& cache);
    ~SceneDrawer();
    void draw(const SceneView& view, int width, int height, RenderStats& stats);
    void forgetAll();  // context lost
    const MarkBatcher& batcher() const { return batcher_; }
    const MergeBatcher& merger() const { return merger_; }
    const DecalCover& decals() const { return decals_; }
    ParticleDrawer& particles() { return particles_; }
    void setPassControl(const PassControl* c) { passes_ = c ? c : &kEveryPass; }
    // Low: the mirror view (the second camera) drawn every third frame and kept in between,
    // half the smoke puffs, the far scenery's coarse lists at 2 pixels' move instead of half.
    void setDetail(DetailLevel level);

private:
    struct CameraFrame;
    bool ensurePrograms();
    // One camera's passes into the box (x, y, width, height) of the bound framebuffer.
    void drawCamera(const CameraView& c, const SceneView& view, const int (&box)[4], bool extra, RenderStats& stats);
    void drawSky(const SceneView& view, const CameraFrame& cam, RenderStats& stats);
    void drawItem(const DrawItem& item, const SceneView& view, const CameraFrame& cam, RenderStats& stats,
                  float alphaScale, bool forceOpaque, bool floor);
    void drawBatches(const CameraFrame& cam, bool blendedOnes, RenderStats& stats);
    static bool looksShorterThan(Vec3 lo, Vec3 hi, float length, float pixels, const CameraFrame& cam);
    void setCommonUniforms(const SceneView& view, const CameraFrame& cam);
    GlProgram& useLit(bool sheen, bool blended, bool textured);
    void setFrontFace(const CameraFrame& cam, bool mirroredModel);
    bool isGlossyFloor(const DrawItem& item);
    bool inView(const DrawItem& item, const CameraFrame& cam);
    void trimDecals();
    void drawGroup(const MergeBatcher::Group& group, const CameraFrame& cam, RenderStats& stats);

    static inline const PassControl kEveryPass{};
    GpuCache& cache_;
    const PassControl* passes_ = &kEveryPass;
    MarkBatcher batcher_;
    MergeBatcher merger_;
    DecalCover decals_;
    ParticleDrawer particles_{cache_};
    std::vector<DrawItem> decalItems_;  // this frame's decals, each over the part its picture paints
    long frames_ = 0;
    // The lit programs: with or without the sky sheen, for opaque or blended surfaces, with a
    // picture or a plain colour (no texel fetched), indexed by those bits.
    static constexpr int kSheen = 1, kBlended = 2, kTextured = 4, kLitVariants = 8;
    GlProgram lit_[kLitVariants];
    GlProgram marks_, sky_;
    GlProgram* currentLit_ = nullptr;
    GLuint emptyVao_ = 0;
    bool programsFailed_ = false;
    std::vector<const DrawItem*> rest_, opaque_, blended_, floors_, singles_, seeThrough_;
    struct Solid {  // an opaque draw of one camera: a mesh on its own or a merged group
        const DrawItem* item;
        const MergeBatcher::Group* group;
        float distance;
    };
    std::vector<Solid> solid_;
    std::vector<signed char> pieceLevels_;  // of the merged group being drawn (merge_pieces.h)
    KeptView kept_;                         // the mirror view between the frames it is drawn in
    int mirrorEvery_ = 1;                   // frames per drawing of the mirror view
    float coarsePixels_ = pieces::kVisiblePixels;  // the largest move a far coarse list may show
};

}  // namespace engine::gles3
