/*
 * Builds the particles' triangles on the CPU each frame and draws them with one call per emitter.
 * For each emitter addPuffs() appends vertices to data_ and notes their stretch as a run; draw()
 * then sorts the runs, uploads data_ in one go and draws each run from its own offset. build() has
 * to succeed first, and again after forgetAll(), since draw() does nothing while vao_ is zero.
 */
#include "engine/render/gles3/particle_drawer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/gtc/type_ptr.hpp>

#include "engine/render/gles3/scene_shaders.h"
#include "engine/resources/particle_effect.h"
#include "engine/resources/texture.h"

namespace engine::gles3 {

namespace {
constexpr int kFloatsPerVertex = 9;  // position, picture coordinates, colour
// A puff changes a pixel by its alpha times the picture's times the difference of the colours
// (at most 1): where that stays under one level of 255, the puff is not drawn.
constexpr float kFaintest = 1.0f;  // alpha times picture alpha (0-255)
}  // namespace

ParticleDrawer::ParticleDrawer(GpuCache& cache) : cache_(cache) {}

ParticleDrawer::~ParticleDrawer() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
}

// The names died with the context, so they are dropped without being deleted. The zero capacity
// makes the next draw allocate storage for the new buffer.
void ParticleDrawer::forgetAll() {
    textured_.forget();
    softDisc_.forget();
    vao_ = vbo_ = 0;
    capacity_ = 0;
}

bool ParticleDrawer::build() {
    using namespace shaders;
    const std::string textured = std::string(kParticleFragmentHeader) + kParticleFragment;
    const std::string soft = std::string(kParticleFragmentHeader) + "#define SOFT_DISC 1\n" + kParticleFragment;
    // Built ahead of the vertex array, so that a failure leaves vao_ zero and draw() returns at
    // once.
    if (!textured_.build("particles", kParticleVertex, textured.c_str()) ||
        !softDisc_.build("particles soft disc", kParticleVertex, soft.c_str()))
        return false;
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const GLsizei stride = kFloatsPerVertex * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * sizeof(float)));
    glBindVertexArray(0);
    return true;
}

int ParticleDrawer::outlineCorners(float reach, float (&corners)[8][2]) {
    // The square |x|, |y| <= h cut by the diamond |x| + |y| <= d: with h = reach (within the
    // picture) and d = reach * sqrt(2) both sets of sides touch the circle of radius reach.
    const float h = std::clamp(reach, 0.0f, 1.0f), d = std::max(0.0f, reach) * std::sqrt(2.0f);
    // From a reach of sqrt(2) on, the diamond no longer cuts the square, whose h is held at 1. A
    // reach of 0 also lands here and gives four corners at the centre.
    if (d >= 2.0f * h) {
        const float square[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
        for (int k = 0; k < 4; ++k) corners[k][0] = 0.5f * square[k][0], corners[k][1] = 0.5f * square[k][1];
        return 4;
    }
    // Where the diamond crosses the side x = h. A reach of 1 gives h = 1, d = 1.414 and e = 0.414,
    // so after halving the right side runs from (0.5, -0.207) to (0.5, 0.207).
    const float e = d - h;
    const float octagon[8][2] = {{h, -e}, {h, e}, {e, h}, {-e, h}, {-h, e}, {-h, -e}, {-e, -h}, {e, -h}};
    for (int k = 0; k < 8; ++k) corners[k][0] = 0.5f * octagon[k][0], corners[k][1] = 0.5f * octagon[k][1];
    return 8;
}

// Walks the rings outwards to the first one whose remaining alpha, times the puff's, is under
// kFaintest: at alpha 0.1 a ring value of 12 gives 1.2 and the walk goes on, while 8 gives 0.8 and
// ends it. Stopping there relies on the values not rising farther out.
float ParticleDrawer::reachOf(const PictureOutline& outline, int textureSize, float alpha, float pixels) {
    const float a = std::clamp(alpha, 0.0f, 1.0f);
    int ring = 0;
    while (ring < PictureOutline::kRings && a * outline.alphaBeyond[static_cast<std::size_t>(ring)] >= kFaintest) ++ring;
    if (ring == 0) return 0.0f;
    if (ring == PictureOutline::kRings) return 2.0f;  // everywhere: the whole square
    // The rings span the way to the picture's corner, sqrt(2) half sizes from the centre. The
    // margin added below is in half sizes too: for a puff 60 pixels across, 6 / 60 = 0.1 of its 30
    // pixel half size is 3 pixels.
    float reach = static_cast<float>(ring) * std::sqrt(2.0f) / PictureOutline::kRings;
    // Drawn smaller than the picture, coarser levels are sampled: each texel there spreads the
    // finest level's alpha up to about three of the puff's pixels farther out.
    if (pixels < static_cast<float>(textureSize)) reach += 6.0f / std::max(pixels, 1.0f);
    return reach;
}

// A span of 0.5 keeps all of the alpha, 0.75 half of it, and 1 or more none.
float ParticleDrawer::nearFade(float span) { return std::clamp(2.0f - span / kNearSpan, 0.0f, 1.0f); }

// Needs an emitter, an effect and at least one particle, which draw() checks before calling,
// because the distance is divided by the particle count.
void ParticleDrawer::addPuffs(const ParticleView& pv, const ParticleCamera& cam) {
    const ParticleEffect& e = *pv.effect;
    Run run{&pv, data_.size() / kFloatsPerVertex, 0, 0.0f};
    const PictureOutline* outline = shortcuts_ && e.texture && cache_.texture(e.texture) ? cache_.outline(e.texture) : nullptr;
    const int textureSize = e.texture ? std::max(e.texture->width, e.texture->height) : 0;
    float corners[8][2];
    int points = outlineCorners(2.0f, corners);  // whole squares unless the outline is known
    for (const auto& p : pv.emitter->particles) {
        if (thin_ && p.odd) continue;
        // A particle without a life span counts as fully aged and takes the end colour and size.
        const float t = p.life > 0 ? std::clamp(p.age / p.life, 0.0f, 1.0f) : 1.0f;
        Vec4 c = glm::mix(e.startColor, e.endColor, t);
        // Two stacked puffs of alpha 0.5 cover 0.75. This comes before the fade and the outline,
        // so that the reach is worked out from the alpha really drawn.
        if (thin_) c.a = 1.0f - (1.0f - c.a) * (1.0f - c.a);
        const float size = p.size > 0 ? p.size : glm::mix(e.startSize, e.endSize, t);
        run.distance += glm::length(p.position - cam.position);
        // A puff faces the camera: all of it lies at its centre's depth, wholly behind or not.
        const float depth = glm::dot(p.position - cam.position, cam.forward);
        // Also keeps the divisions by depth below away from zero; written negated, it drops a
        // depth that is not a number as well.
        if (!(depth > 1e-3f)) continue;
        if (thin_) {
            c.a *= nearFade(size / depth);
            // Under one level even where the picture is opaque. Puffs without an outline have no
            // other test for faintness.
            if (c.a * 255.0f < kFaintest) continue;
        }
        if (outline) {
            const float pixels = size * cam.focalPixels / depth;
            const float reach = reachOf(*outline, textureSize, c.a, pixels);
            if (reach <= 0.0f) continue;  // too faint to show anywhere
            points = outlineCorners(reach, corners);
        }
        const Vec3 rx = cam.right * size, ry = cam.up * size;
        for (int k = 1; k + 1 < points; ++k)  // a fan from the first corner
            for (int j : {0, k, k + 1}) {
                const Vec3 v = p.position + rx * corners[j][0] + ry * corners[j][1];
                // Corners run from -0.5 to 0.5, so picture coordinates run from 0 to 1, with the
                // second one flipped: the puff's top edge gets 0.
                data_.insert(data_.end(), {v.x, v.y, v.z, 0.5f + corners[j][0], 0.5f - corners[j][1], c.r, c.g, c.b, c.a});
            }
        // A fan of n corners has n - 2 triangles: 6 vertices for a square, 18 for an octagon.
        run.count += static_cast<std::size_t>(3 * (points - 2));
    }
    run.distance /= static_cast<float>(pv.emitter->particles.size());
    // With no runs left, draw() returns before it touches any GL state.
    if (run.count > 0) runs_.push_back(run);
}

void ParticleDrawer::draw(const std::vector<ParticleView>& particles, const ParticleCamera& cam, RenderStats& stats) {
    if (!vao_) return;
    data_.clear();
    runs_.clear();
    for (const ParticleView& pv : particles)
        if (pv.emitter && pv.effect && !pv.emitter->particles.empty()) addPuffs(pv, cam);
    if (runs_.empty()) return;
    // Whole emitters are ordered, not single puffs: within a run they keep the emitter's order.
    std::sort(runs_.begin(), runs_.end(), [](const Run& a, const Run& b) { return a.distance > b.distance; });
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const std::size_t bytes = data_.size() * sizeof(float);
    // The upload below must fit the storage. Doubling leaves room to grow, so that a slowly
    // thickening cloud does not allocate every frame.
    if (bytes > capacity_) {
        capacity_ = bytes * 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data_.data());
    // Culling, blending and the depth mask stay as set here when draw() returns.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glActiveTexture(GL_TEXTURE0);
    GlProgram* current = nullptr;
    for (const Run& r : runs_) {
        const ParticleEffect& e = *r.p->effect;
        const GLuint tex = cache_.texture(e.texture);
        GlProgram& program = tex ? textured_ : softDisc_;
        // Uniforms belong to their program and the camera is the same for all runs, so they are
        // set only when the program changes.
        if (&program != current) {
            current = &program;
            program.use();
            glUniformMatrix4fv(program.uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(cam.viewProj));
            glUniform3fv(program.uniform("uCameraPos"), 1, glm::value_ptr(cam.position));
            glUniform3fv(program.uniform("uFogColor"), 1, glm::value_ptr(cam.fogColor));
            glUniform1f(program.uniform("uFogDensity"), std::max(0.0f, cam.fogDensity));
            glUniform1i(program.uniform("uTexture"), 0);
        }
        // The blended case weights alpha by one, so that an opaque target stays opaque: alpha 0.5
        // over 1 gives 0.5 + 0.5 = 1, where the colour's factors would give 0.75.
        if (e.additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindTexture(GL_TEXTURE_2D, tex ? tex : cache_.white());
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(r.first), static_cast<GLsizei>(r.count));
        ++stats.drawCalls;
    }
    glBindVertexArray(0);
}

}  // namespace engine::gles3
