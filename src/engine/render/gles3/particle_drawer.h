#pragma once
// Draws the particles of a camera's view (tyre smoke, exhaust flame) as camera-facing puffs,
// alpha-blended (or added) farthest emitter first, with the depth test and no depth writes.
//
// Smoke is the race's costliest fill: stacked, large, mostly faint puffs. Each puff is drawn
// only over the part of its picture that can still change a pixel: its outline is the octagon
// around the circle beyond which the picture, times the puff's alpha, stays under one level
// of 255 (the picture's alpha by radius is noted when it is uploaded); a puff too faint to
// change any pixel is not drawn at all.
#include <vector>

#include "engine/render/gles3/gl_program.h"
#include "engine/render/gles3/gpu_cache.h"
#include "engine/render/gles3/scene_view.h"
#include "engine/render/renderer.h"

namespace engine::gles3 {

// What the particles need of the camera they are drawn for.
struct ParticleCamera {
    Mat4 viewProj{1.0f};
    Vec3 position{0.0f}, right{1, 0, 0}, up{0, 1, 0}, forward{0, 0, 1};
    float focalPixels = 1.0f;  // on-screen pixels of one metre seen square-on from one metre
    Vec3 fogColor{0.0f};
    float fogDensity = 0.0f;
};

class ParticleDrawer {
public:
    explicit ParticleDrawer(GpuCache& cache);
    ~ParticleDrawer();
    ParticleDrawer(const ParticleDrawer&) = delete;
    ParticleDrawer& operator=(const ParticleDrawer&) = delete;

    bool build();      // programs and buffers; false (logged) when a program does not build
    void forgetAll();  // context lost
    void draw(const std::vector<ParticleView>& particles, const ParticleCamera& cam, RenderStats& stats);
    // Off: every puff drawn whole, as a square (tests and the benchmark compare the two).
    void setShortcuts(bool on) { shortcuts_ = on; }
    // On: every other puff left out and the rest drawn with the alpha two of them stacked
    // would have (1 - (1 - a)^2), so the cloud keeps its density at half the fill; puffs
    // filling much of the view (smoke round the camera) fade out, see nearFade().
    void setThin(bool on) { thin_ = on; }
    // What thin drawing keeps of a puff's alpha at `span` (its size over its depth, about the
    // share of the view's height it covers): all of it up to kNearSpan, none from twice that.
    static constexpr float kNearSpan = 0.5f;
    static float nearFade(float span);

    // The outline of a puff whose picture shows nothing beyond `reach` (in half sizes from its
    // centre): the corners, as (x, y) in sizes from the centre, of the square cut to the
    // regular octagon around that circle. Returns how many (4 when nothing is cut, else 8).
    static int outlineCorners(float reach, float (&corners)[8][2]);
    // How far from a puff's centre (in half sizes) its picture can change a pixel when drawn
    // with `alpha` at `pixels` across: 0 when nowhere.
    static float reachOf(const PictureOutline& outline, int textureSize, float alpha, float pixels);

private:
    struct Run {
        const ParticleView* p;
        std::size_t first, count;
        float distance;
    };
    void addPuffs(const ParticleView& pv, const ParticleCamera& cam);

    GpuCache& cache_;
    GlProgram textured_, softDisc_;  // a picture per puff, or no picture: a soft round puff
    GLuint vao_ = 0, vbo_ = 0;
    std::size_t capacity_ = 0;
    bool shortcuts_ = true;
    bool thin_ = false;
    std::vector<float> data_;  // kept from frame to frame: no allocation once warm
    std::vector<Run> runs_;
};

}  // namespace engine::gles3
