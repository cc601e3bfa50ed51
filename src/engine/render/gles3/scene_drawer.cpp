/*
 * Draws a scene's cameras into the bound framebuffer. draw() first sorts the items once for the
 * whole frame: mark batches, merged groups, single opaque meshes, glossy floors and blended
 * surfaces. drawCamera() then culls and orders those lists for each camera and draws solid things,
 * sky, see-through surfaces and particles, in that order. The lists hold pointers into the view's
 * items and into decalItems_, so they are good for one frame only. Camera uniforms are set in
 * every program before the first draw, and currentLit_ tracks which lit program is bound.
 */
#include "engine/render/gles3/scene_drawer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/gles3/merge_pieces.h"
#include "engine/render/gles3/scene_shaders.h"
#include "engine/resources/material.h"
#include "engine/resources/mesh.h"
#include "engine/resources/texture.h"

namespace engine::gles3 {

// What drawCamera() works out once for a camera and hands to the culling and drawing helpers, so
// that they agree on one projection, one position and one winding.
struct SceneDrawer::CameraFrame {
    Mat4 view{1.0f}, proj{1.0f}, viewProj{1.0f};
    Frustum frustum;
    Vec3 position{0.0f}, right{1, 0, 0}, up{0, 1, 0}, forward{0, 0, 1};
    float focalPixels = 1.0f;  // on-screen pixels of one metre seen square-on from one metre
    float fogDensity = 0.0f;
    bool mirror = false;
};

namespace {
// The scene files' frame has the camera looking along +z; GL looks along -z.
Mat4 viewMatrix(const CameraView& c) {
    // The rotation is normalised because a quaternion that is not of unit length would also scale
    // the view. With the camera at the origin and unrotated, a point at z = 5 ahead of it ends at
    // z = -5, where GL looks.
    Mat4 world = glm::translate(Mat4(1.0f), c.position) * glm::mat4_cast(glm::normalize(c.rotation));
    return glm::scale(Mat4(1.0f), Vec3(1, 1, -1)) * glm::inverse(world);
}

// An overlay blends whatever its material says, or even with none; any other item without a
// material counts as opaque.
bool blended(const DrawItem& it) {
    if (it.overlay) return true;
    return it.material && it.material->blend != Material::Blend::Opaque;
}
}  // namespace

// A reflective material on a flat, level surface is a glossy floor: what stands mirrored
// below it shows through. Elsewhere reflectivity is a sheen of the sky (paint, chrome, glass).
bool SceneDrawer::isGlossyFloor(const DrawItem& it) {
    // The test is made on the world-space box, so a tilted slab fails although its own mesh is
    // flat. With 20 m across, the height must stay under 0.4 m; something 1 m across or less is
    // never a floor.
    if (it.overlay || !it.material || it.material->reflectivity <= 0.0f) return false;
    const GpuMesh* g = cache_.mesh(it.mesh);
    if (!g) return false;
    Vec3 lo(1e30f), hi(-1e30f);
    // The three low bits of c choose the minimum or maximum on x, y and z: c = 5 takes the maximum
    // x, the minimum y and the maximum z.
    for (int c = 0; c < 8; ++c) {
        const Vec3 corner((c & 1) ? g->boundsMax[0] : g->boundsMin[0], (c & 2) ? g->boundsMax[1] : g->boundsMin[1],
                          (c & 4) ? g->boundsMax[2] : g->boundsMin[2]);
        const Vec3 w = Vec3(it.model * Vec4(corner, 1.0f));
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
    }
    const Vec3 size = hi - lo;
    const float across = std::max(size.x, size.z);
    return across > 1.0f && size.y < 0.02f * across;
}

SceneDrawer::SceneDrawer(GpuCache& cache) : cache_(cache) {}

// forgetAll() sets the name to 0, so after a lost context nothing is deleted here.
SceneDrawer::~SceneDrawer() {
    if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
}

// The low level draws the second camera less often, accepts coarser pieces at four times the pixel
// size and thins the particles. The kept picture is dropped so that one made under the previous
// level is not shown.
void SceneDrawer::setDetail(DetailLevel level) {
    const bool low = level == DetailLevel::Low;
    mirrorEvery_ = low ? 3 : 1;
    coarsePixels_ = low ? 4.0f * pieces::kVisiblePixels : pieces::kVisiblePixels;
    particles_.setThin(low);
    kept_.drop();
}

// For a lost context: the GL names are let go without being deleted. Clearing programsFailed_ lets
// ensurePrograms() try again in the new context, where an earlier failure need not repeat.
void SceneDrawer::forgetAll() {
    kept_.forget();
    for (GlProgram& p : lit_) p.forget();
    marks_.forget();
    sky_.forget();
    particles_.forgetAll();
    emptyVao_ = 0;
    programsFailed_ = false;
    batcher_.forgetAll();
    merger_.forgetAll();
}

// Builds everything on the first frame that needs it. lit_[0] can answer for the whole set because
// a failure in any later program sets programsFailed_, which is tested first; a half-built set is
// therefore never used.
bool SceneDrawer::ensurePrograms() {
    if (programsFailed_) return false;
    if (lit_[0].valid()) return true;
    using namespace shaders;
    for (int k = 0; k < kLitVariants; ++k) {
        // The bits of k are the same ones useLit() combines into an index, so the program at
        // kSheen | kTextured is the one built here as "lit sheen textured". A change to the bits
        // must reach both places.
        const bool sheen = k & kSheen, blended = k & kBlended, textured = k & kTextured;
        const std::string defines = std::string(blended ? "#define BLENDED 1\n" : "") + (textured ? "#define TEXTURED 1\n" : "");
        // The defines stand between the leading piece and the body, because the preprocessor shows
        // them only to the text that follows.
        const std::string vs = std::string(sheen ? kLitVertexSheen : kLitVertexPlain) + defines + kLitVertex;
        const std::string fs = std::string(kLitFragmentHeader) + defines + kLitFragment;
        const std::string name = std::string("lit") + (sheen ? " sheen" : "") + (blended ? " blended" : "") +
                                 (textured ? " textured" : "");
        if (!lit_[k].build(name.c_str(), vs.c_str(), fs.c_str())) {
            programsFailed_ = true;
            return false;
        }
    }
    if (!marks_.build("marks", kMarkVertex, kMarkFragment) || !sky_.build("sky", kSkyVertex, kSkyFragment) ||
        !particles_.build()) {
        programsFailed_ = true;  // logged once; the frame still gets its GUI
        return false;
    }
    glGenVertexArrays(1, &emptyVao_);
    glBindVertexArray(0);
    return true;
}

// Two reversals cancel out. A plain camera with a plain model, or a mirror camera with a mirrored
// model, takes clockwise fronts; if just one of the two is mirrored, the fronts are
// counter-clockwise. A wrong answer would cull the visible side.
void SceneDrawer::setFrontFace(const CameraFrame& cam, bool mirroredModel) {
    // The z flip of the view turns counter-clockwise triangles of the files into clockwise ones.
    const bool flip = cam.mirror != mirroredModel;
    glFrontFace(flip ? GL_CCW : GL_CW);
}

void SceneDrawer::draw(const SceneView& view, int width, int height, RenderStats& stats) {
    glViewport(0, 0, width, height);
    // glClear obeys the scissor box and the write masks, so whatever earlier drawing left in them
    // is undone before the clear.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const Vec3 clear = view.settings.skyBottom;
    glClearColor(clear.r, clear.g, clear.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Without a camera or working programs the frame ends as a plain field of the lower sky
    // colour.
    if (view.cameras.empty() || !ensurePrograms()) return;

    // The frame's sorting goes in steps, each reading the list the one before it filled: rest_
    // from the mark batcher, then the split into opaque_ and blended_, then singles_ from the
    // merger.
    rest_.clear();
    batcher_.prepare(view.items, rest_);
    opaque_.clear();
    blended_.clear();
    floors_.clear();
    for (const DrawItem* it : rest_) {
        const bool floor = isGlossyFloor(*it);
        // A glossy floor goes into two lists because it is drawn twice: solid in the opaque pass,
        // then blended over what shows mirrored below it.
        if (floor) floors_.push_back(it);
        if (blended(*it) || floor) blended_.push_back(it);
        else opaque_.push_back(it);
    }
    singles_.clear();
    merger_.prepare(opaque_, singles_);
    // Comes after the split, as it rewrites blended_, and before the cameras, which all share the
    // result.
    trimDecals();

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);  // decals redraw the same triangles
    // Where the frame goes (the window, or the edge filter's target); a kept view is copied
    // into it, which a multisampled target does not take.
    GLint target = 0, samples = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    glGetIntegerv(GL_SAMPLE_BUFFERS, &samples);
    if (view.cameras.size() < 2) kept_.drop();  // another scene's mirror is never shown
    for (const CameraView& c : view.cameras) {
        // The first camera is told apart by its address; whether a later one is a mirror view does
        // not matter here.
        const bool extra = &c != &view.cameras.front();
        if (extra && !passes_->begin(Pass::Mirror)) continue;
        // The viewport is in fractions of the frame: at 1280 pixels wide, x = 0.25 and z = 0.5
        // give vx = 320 and vw = 640. The minimum of one pixel keeps the aspect ratio from
        // dividing by zero.
        const int vx = static_cast<int>(std::lround(c.viewport.x * width));
        const int vy = static_cast<int>(std::lround(c.viewport.y * height));
        const int vw = std::max(1, static_cast<int>(std::lround(c.viewport.z * width)));
        const int vh = std::max(1, static_cast<int>(std::lround(c.viewport.w * height)));
        // Only the second camera can be kept between frames. When a new picture is due it is drawn
        // at the origin of its own target, hence the box starting at 0, 0, and show() places it at
        // vx, vy. broken() is asked again afterwards because the attempt itself may fail; the
        // camera is then drawn directly in the same frame.
        if (extra && mirrorEvery_ > 1 && samples == 0 && &c == &view.cameras[1] && !kept_.broken()) {
            if (kept_.due(vw, vh, mirrorEvery_)) drawCamera(c, view, {0, 0, vw, vh}, true, stats);
            if (!kept_.broken()) {
                kept_.show(static_cast<GLuint>(target), vx, vy);
                continue;
            }
        }
        drawCamera(c, view, {vx, vy, vw, vh}, extra, stats);
    }
    // Puts back GL's default scissor, culling and winding, and the full viewport, for whatever is
    // drawn next, such as the GUI.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glViewport(0, 0, width, height);
    glBindVertexArray(0);
}

void SceneDrawer::drawCamera(const CameraView& c, const SceneView& view, const int (&box)[4], bool extra,
                             RenderStats& stats) {
    // For an extra camera draw() has already begun Pass::Mirror, which covers all its passes, so
    // neither the mask nor the callback is consulted again.
    auto want = [&](Pass p) { return extra || passes_->begin(p); };
    const int vx = box[0], vy = box[1], vw = box[2], vh = box[3];
    glViewport(vx, vy, vw, vh);
    glEnable(GL_SCISSOR_TEST);
    // The viewport does not limit glClear; the scissor box does. With it this camera starts from
    // empty depth in its own area and leaves the depth of the rest of the frame alone.
    glScissor(vx, vy, vw, vh);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);

    CameraFrame cam;
    cam.view = viewMatrix(c);
    const float aspect = static_cast<float>(vw) / static_cast<float>(vh);
    // A near plane at 0 would make the projection degenerate, as would equal planes: near 0 and
    // far 0 become 0.01 and 0.11.
    const float nearClip = std::max(0.01f, c.nearClip);
    const float farClip = std::max(nearClip + 0.1f, c.farClip);
    const float fov = glm::radians(std::clamp((c.keepWidth ? Camera::verticalFieldOfView(c.fieldOfView, aspect) : c.fieldOfView), 1.0f, 170.0f));
    cam.proj = glm::perspective(fov, aspect, nearClip, farClip);
    // For a view 720 pixels high with a 60 degree field of view this is 720 / (2 * 0.577), about
    // 624 pixels. The angle's clamp to 170 degrees keeps the tangent finite.
    cam.focalPixels = static_cast<float>(vh) / (2.0f * std::tan(fov * 0.5f));
    // Flips the picture left to right in clip space. It must happen before viewProj is formed, so
    // that the frustum and the sky's inverse match; setFrontFace() makes up for the reversed
    // winding.
    if (c.mirror) cam.proj = glm::scale(Mat4(1.0f), Vec3(-1, 1, 1)) * cam.proj;
    cam.viewProj = cam.proj * cam.view;
    cam.frustum = Frustum(cam.viewProj);
    cam.position = c.position;
    // The columns of the rotation are the camera's own axes in the world; the third points the way
    // it looks, unlike GL's view axis.
    const glm::mat3 r = glm::mat3_cast(glm::normalize(c.rotation));
    cam.right = r[0];
    cam.up = r[1];
    cam.forward = r[2];
    cam.mirror = c.mirror;
    cam.fogDensity = std::max(0.0f, view.settings.fogDensity);

    // Opaque meshes and merged groups in view, near to far, so the rasteriser's depth
    // test skips hidden pixels.
    auto distance = [&](const Mat4& m) { return glm::length(Vec3(m[3]) - cam.position); };
    solid_.clear();
    // Each Solid carries either an item or a group and null for the other, which is how the
    // drawing loop tells them apart.
    for (const DrawItem* it : singles_)
        if (inView(*it, cam)) solid_.push_back({it, nullptr, distance(it->model)});
    for (const MergeBatcher::Group* g : merger_.groups())
        if (cam.frustum.sees(g->model, g->boundsMin, g->boundsMax)) solid_.push_back({nullptr, g, distance(g->model)});
    // Distances run to each model's origin, not to its nearest surface. For solid things that
    // affects only speed, since the depth test settles what is seen.
    std::sort(solid_.begin(), solid_.end(), [](const Solid& a, const Solid& b) { return a.distance < b.distance; });
    setCommonUniforms(view, cam);
    glDisable(GL_BLEND);
    if (want(Pass::Opaque)) {
        // Glossy floors first, pushed to the back of the depth range, so that whatever stands
        // mirrored below shows over them and the sky does not; they are blended over it later.
        if (!floors_.empty()) {
            // With both ends equal, every floor fragment gets depth 0.99999 whatever its real
            // distance, so anything nearer in the depth buffer's terms passes over it. The range
            // must be restored before the next solid is drawn.
            glDepthRangef(0.99999f, 0.99999f);
            for (const DrawItem* it : floors_)
                if (inView(*it, cam)) drawItem(*it, view, cam, stats, 1.0f, true, true);
            glDepthRangef(0.0f, 1.0f);
        }
        for (const Solid& d : solid_) {
            if (d.item) drawItem(*d.item, view, cam, stats, 1.0f, false, false);
            else drawGroup(*d.group, cam, stats);
        }
    }
    // Asked once and remembered, because begin() also runs the pass callback, while the marks are
    // drawn in two parts around the sky.
    const bool marks = want(Pass::Marks);
    if (marks) drawBatches(cam, false, stats);
    // The sky last among the opaque things: only where nothing else was drawn.
    if (want(Pass::Sky)) drawSky(view, cam, stats);
    if (marks) drawBatches(cam, true, stats);  // see-through marks over the road (and the sky)

    // Blended surfaces in view, back to front.
    seeThrough_.clear();
    for (const DrawItem* it : blended_)
        if (inView(*it, cam)) seeThrough_.push_back(it);
    std::stable_sort(seeThrough_.begin(), seeThrough_.end(), [&](const DrawItem* a, const DrawItem* b) {
        const float da = distance(a->model), db = distance(b->model);
        if (std::abs(da - db) > 1e-4f) return da > db;
        return a->overlay < b->overlay;  // the body before its decal
    });
    // See-through surfaces are tested against the solid depth but do not write their own, so one
    // does not cut away another behind it.
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    if (!want(Pass::Blended)) seeThrough_.clear();
    for (const DrawItem* it : seeThrough_) {
        // The search by pointer works because trimDecals() replaces only overlays, and a floor is
        // never one. A reflectivity of 0.3 gives alpha 0.7, letting 30 percent of the mirrored
        // things below show through. This time the floor keeps its real depth.
        const bool floor = std::find(floors_.begin(), floors_.end(), it) != floors_.end();
        const float alpha = floor ? 1.0f - std::clamp(it->material->reflectivity, 0.0f, 1.0f) : 1.0f;
        drawItem(*it, view, cam, stats, alpha, false, floor);
    }
    if (want(Pass::Particles)) {
        currentLit_ = nullptr;
        particles_.draw(view.particles, {cam.viewProj, cam.position, cam.right, cam.up, cam.forward,
                                         cam.focalPixels, view.settings.fogColor, view.settings.fogDensity},
                        stats);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Decals are drawn only over the body triangles their picture paints; a clear decal not at all.
void SceneDrawer::trimDecals() {
    // Rewrites blended_ in place, leaving the view's own items unchanged. The decal cache is swept
    // once in 120 calls.
    if (++frames_ % 120 == 0) decals_.sweep();
    decalItems_.clear();
    std::size_t overlays = 0;
    for (const DrawItem* it : blended_) overlays += it->overlay ? 1 : 0;
    if (overlays == 0) return;
    // At most one copy is made for each overlay, so this capacity is never exceeded and the copies
    // do not move.
    decalItems_.reserve(overlays);  // pointers into it are taken below
    // kept never runs ahead of the item being read, so writing into the list while walking it
    // loses nothing, and the order stays.
    std::size_t kept = 0;
    for (const DrawItem* it : blended_) {
        if (!it->overlay || !it->material) {
            blended_[kept++] = it;
            continue;
        }
        const Material& m = *it->material;
        if (m.color.a <= 0.0f) continue;
        // Three outcomes: null drops the decal, the same mesh keeps the item as it is, and a new
        // mesh needs a copy of the item that points at it, with its submesh index reset to 0.
        std::shared_ptr<Mesh> covered = decals_.cover(it->mesh, it->submesh, m.texture, m.tiling);
        if (!covered) continue;
        if (covered == it->mesh) {
            blended_[kept++] = it;
            continue;
        }
        DrawItem& d = decalItems_.emplace_back(*it);
        d.mesh = std::move(covered);
        d.submesh = 0;
        blended_[kept++] = &d;
    }
    blended_.resize(kept);
}

// A mesh the cache has no GPU copy for counts as out of view, so it is left out of the lists.
bool SceneDrawer::inView(const DrawItem& item, const CameraFrame& cam) {
    const GpuMesh* g = cache_.mesh(item.mesh);
    if (!g) return false;
    return cam.frustum.sees(item.model, Vec3(g->boundsMin[0], g->boundsMin[1], g->boundsMin[2]),
                            Vec3(g->boundsMax[0], g->boundsMax[1], g->boundsMax[2]));
}

void SceneDrawer::drawGroup(const MergeBatcher::Group& g, const CameraFrame& cam, RenderStats& stats) {
    // A negative determinant means the model mirrors its mesh, as a scale of (-1, 1, 1) does, and
    // so reverses its winding.
    const bool mirrored = glm::determinant(glm::mat3(g.model)) < 0.0f;
    // The inverse transpose keeps normals square to their surface under uneven scaling: a scale of
    // (2, 1, 1) becomes (0.5, 1, 1) for them.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(g.model)));
    const Vec2 noTiling(1.0f);
    const Vec4 white(1.0f);
    glBindVertexArray(g.vao);
    // Fills pieceLevels_ for this group and camera; forEachRun() below reads it, so the choice has
    // to come before the ranges are drawn.
    pieces::choose(g, {&cam.frustum, cam.position, cam.forward, cam.focalPixels, cam.fogDensity, coarsePixels_}, pieceLevels_);
    GlProgram* set = nullptr;  // the program the group's uniforms were last given to
    for (const MergeBatcher::Range& r : g.ranges) {
        const GLuint tex = cache_.texture(r.texture);
        GlProgram& lit = useLit(g.sheen, false, tex != 0);
        // Uniforms belong to a program, and ranges with and without a texture use different ones.
        // Ranges going textured, textured, plain set them twice; the double-sided flag varies by
        // range and stays outside.
        if (set != &lit) {
            set = &lit;
            glUniformMatrix4fv(lit.uniform("uModel"), 1, GL_FALSE, glm::value_ptr(g.model));
            glUniformMatrix3fv(lit.uniform("uNormalMatrix"), 1, GL_FALSE, glm::value_ptr(normalMatrix));
            glUniform2fv(lit.uniform("uTiling"), 1, glm::value_ptr(noTiling));
            glUniform4fv(lit.uniform("uColor"), 1, glm::value_ptr(white));
            glUniform1f(lit.uniform("uAlphaScale"), 1.0f);
        }
        if (r.doubleSided) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            setFrontFace(cam, mirrored);
        }
        glUniform1f(lit.uniform("uDoubleSided"), r.doubleSided ? 1.0f : 0.0f);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, tex ? tex : cache_.white());
        pieces::forEachRun(r, pieceLevels_, [&](GLsizei first, GLsizei count) {
            // The last argument is a byte offset into the bound index buffer: first = 300 means
            // byte 1200.
            glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<std::uintptr_t>(first) * sizeof(std::uint32_t)));
            ++stats.drawCalls;
            stats.triangles += count / 3;
        });
        stats.objectsDrawn += r.members;
    }
}

void SceneDrawer::drawSky(const SceneView& view, const CameraFrame& cam, RenderStats& stats) {
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    sky_.use();
    currentLit_ = nullptr;
    // Taken from the same matrix the meshes use, so in a mirror camera the sky is flipped along
    // with them.
    const Mat4 inv = glm::inverse(cam.viewProj);
    glUniformMatrix4fv(sky_.uniform("uInvViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
    glUniform3fv(sky_.uniform("uTop"), 1, glm::value_ptr(view.settings.skyTop));
    glUniform3fv(sky_.uniform("uBottom"), 1, glm::value_ptr(view.settings.skyBottom));
    // The three vertices come from no buffer; a vertex array with nothing enabled keeps the last
    // mesh's arrays out of the draw.
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
    glDepthMask(GL_TRUE);
}

// A program keeps its uniforms until they are overwritten, so one call per camera is enough,
// provided it comes before the first draw. Every lit program is filled, as which ones will be used
// is not yet known.
void SceneDrawer::setCommonUniforms(const SceneView& view, const CameraFrame& cam) {
    SunLight sun = view.sun.value_or(SunLight{});
    // The sun's direction is the way the light travels, so it is turned round. One of zero length
    // would give NaN when normalised, and light from straight above is used instead.
    Vec3 toLight = -sun.direction;
    toLight = glm::length(toLight) > 1e-6f ? glm::normalize(toLight) : Vec3(0, 1, 0);
    const Vec3 lightColor = sun.color * sun.intensity;
    marks_.use();
    glUniformMatrix4fv(marks_.uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(cam.viewProj));
    glUniform3fv(marks_.uniform("uLightDir"), 1, glm::value_ptr(toLight));
    glUniform3fv(marks_.uniform("uLightColor"), 1, glm::value_ptr(lightColor));
    glUniform3fv(marks_.uniform("uAmbient"), 1, glm::value_ptr(view.settings.ambientColor));
    glUniform3fv(marks_.uniform("uCameraPos"), 1, glm::value_ptr(cam.position));
    glUniform3fv(marks_.uniform("uFogColor"), 1, glm::value_ptr(view.settings.fogColor));
    glUniform1f(marks_.uniform("uFogDensity"), std::max(0.0f, view.settings.fogDensity));
    glUniform1i(marks_.uniform("uTexture"), 0);
    for (GlProgram& program : lit_) {
        GlProgram* p = &program;
        p->use();
        glUniformMatrix4fv(p->uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(cam.viewProj));
        glUniform3fv(p->uniform("uLightDir"), 1, glm::value_ptr(toLight));
        glUniform3fv(p->uniform("uLightColor"), 1, glm::value_ptr(lightColor));
        glUniform3fv(p->uniform("uCameraPos"), 1, glm::value_ptr(cam.position));
        glUniform3fv(p->uniform("uFogColor"), 1, glm::value_ptr(view.settings.fogColor));
        glUniform1f(p->uniform("uFogDensity"), std::max(0.0f, view.settings.fogDensity));
        glUniform1i(p->uniform("uTexture"), 0);
        glUniform3fv(p->uniform("uSkyTop"), 1, glm::value_ptr(view.settings.skyTop));
        glUniform3fv(p->uniform("uSkyBottom"), 1, glm::value_ptr(view.settings.skyBottom));
        glUniform3fv(p->uniform("uAmbient"), 1, glm::value_ptr(view.settings.ambientColor));
        glUniform3fv(p->uniform("uAmbientProbe"), 1, glm::value_ptr(view.settings.ambientProbeColor));
    }
    // The loop leaves the last lit program bound, and currentLit_ has to say so.
    currentLit_ = &lit_[kLitVariants - 1];
}

GlProgram& SceneDrawer::useLit(bool sheen, bool blended, bool textured) {
    GlProgram& p = lit_[(sheen ? kSheen : 0) | (blended ? kBlended : 0) | (textured ? kTextured : 0)];
    // Skips a bind when the program is already current. This holds only if code that binds some
    // other program sets currentLit_ to null, as the sky, marks and particles do; otherwise the
    // caller's uniforms would go to the wrong program.
    if (currentLit_ != &p) {
        p.use();
        currentLit_ = &p;
    }
    return p;
}

void SceneDrawer::drawItem(const DrawItem& item, const SceneView& /*view*/, const CameraFrame& cam, RenderStats& stats,
                           float alphaScale, bool forceOpaque, bool floor) {
    const GpuMesh* g = cache_.mesh(item.mesh);
    if (!g) return;
    // An index past the end falls back to the last submesh: 3 becomes 1 in a mesh with two. A mesh
    // with none gives -1 and is not drawn.
    const int sub = std::min<int>(item.submesh, static_cast<int>(g->submeshes.size()) - 1);
    if (sub < 0 || g->submeshes[sub].count == 0) return;
    const Material* m = item.material.get();
    static const Material kPlain;
    if (!m) m = &kPlain;

    // forceOpaque overrules the rest, for a floor's first drawing. In its second, the floor blends
    // even with an opaque material because its alpha scale is below 1. Only the factors are set
    // here; drawCamera() switches blending on.
    const bool blending = !forceOpaque && (item.overlay || m->blend != Material::Blend::Opaque || alphaScale < 1.0f);
    if (blending) {
        // The normal mode treats alpha separately to keep an opaque target opaque: alpha 0.5 over
        // 1 gives 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.75.
        if (m->blend == Material::Blend::Additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    const bool mirrored = glm::determinant(glm::mat3(item.model)) < 0.0f;
    if (m->doubleSided) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        setFrontFace(cam, mirrored);
    }
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(item.model)));
    // A floor's reflection is the mirrored scene showing through it, so it gets no sky sheen on
    // top.
    const float reflect = floor ? 0.0f : std::clamp(m->reflectivity, 0.0f, 1.0f);
    const GLuint tex = cache_.texture(m->texture);
    GlProgram& lit = useLit(reflect > 0.0f, blending, tex != 0);
    glUniformMatrix4fv(lit.uniform("uModel"), 1, GL_FALSE, glm::value_ptr(item.model));
    glUniformMatrix3fv(lit.uniform("uNormalMatrix"), 1, GL_FALSE, glm::value_ptr(normalMatrix));
    glUniform2fv(lit.uniform("uTiling"), 1, glm::value_ptr(m->tiling));
    glUniform4fv(lit.uniform("uColor"), 1, glm::value_ptr(m->color));
    glUniform1f(lit.uniform("uAlphaScale"), alphaScale);
    glUniform1f(lit.uniform("uDoubleSided"), m->doubleSided ? 1.0f : 0.0f);
    // A constant in place of a vertex array: gloss, reflection, unlit and light probe for the
    // whole draw. Such constants belong to the context, not to the vertex array object, so they
    // are set again for each item.
    glVertexAttrib4f(4, std::clamp(m->glossiness, 0.0f, 1.0f), reflect,
                     m->unlit ? 1.0f : 0.0f, item.lightProbe ? 1.0f : 0.0f);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex ? tex : cache_.white());
    glBindVertexArray(g->vao);
    if (!g->hasColors) glVertexAttrib4f(3, 1, 1, 1, 1);
    const auto& r = g->submeshes[sub];
    glDrawElements(GL_TRIANGLES, r.count, GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<std::uintptr_t>(r.first) * sizeof(std::uint32_t)));
    ++stats.drawCalls;
    ++stats.objectsDrawn;
    stats.triangles += r.count / 3;
}

// Whether every stretch of `length` metres inside the box looks shorter than `pixels` from
// the camera. A step dP at depth Z, seen at tan(angle) off the axis, moves on screen by at
// most focal * |dP| * (1 + tan) / Z.
bool SceneDrawer::looksShorterThan(Vec3 lo, Vec3 hi, float length, float pixels, const CameraFrame& cam) {
    const BoxSight s = sightOf(lo, hi, cam.position, cam.forward);
    // A box that reaches the camera's plane has no upper limit on its size, so the answer is
    // false. With a length of 2, focal 624, widest 0.5 and 0.707 pixels, the left side is 1872:
    // true at 3000 m (2121), false at 2000 m (1414).
    return s.nearest > 0.0f && length * cam.focalPixels * (1.0f + s.widest) < pixels * s.nearest;
}

// Called twice for a camera, for opaque and then for see-through marks. Shared state is set at the
// first batch that qualifies, so a call with nothing to draw changes no GL state.
void SceneDrawer::drawBatches(const CameraFrame& cam, bool blendedOnes, RenderStats& stats) {
    const auto& batches = batcher_.batches();
    bool started = false;
    for (const auto& bp : batches) {
        const auto& b = *bp;
        if (!b.usedThisFrame || b.indices.empty()) continue;
        const Material& m = *b.material;
        const bool blend = m.blend != Material::Blend::Opaque;
        if (blend != blendedOnes) continue;
        if (!started) {  // the marks' own shader, its camera uniforms set in setCommonUniforms
            started = true;
            marks_.use();
            currentLit_ = nullptr;
            glDisable(GL_CULL_FACE);  // flat marks on the road, seen from above
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(-1.0f, -1.0f);
        }
        if (blend) {
            glEnable(GL_BLEND);
            glDepthMask(GL_FALSE);
            if (m.blend == Material::Blend::Additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        }
        glUniform2fv(marks_.uniform("uTiling"), 1, glm::value_ptr(m.tiling));
        glUniform4fv(marks_.uniform("uColor"), 1, glm::value_ptr(m.color));
        glUniform1f(marks_.uniform("uGloss"), std::clamp(m.glossiness, 0.0f, 1.0f));
        glUniform1f(marks_.uniform("uUnlit"), m.unlit ? 1.0f : 0.0f);
        glActiveTexture(GL_TEXTURE0);
        GLuint tex = cache_.texture(m.texture);
        glBindTexture(GL_TEXTURE_2D, tex ? tex : cache_.white());
        glBindVertexArray(b.vao);
        // How long a quad may look, in pixels, for the picture's whole length along the track
        // to fall within one pixel in either screen direction: then it is sampled at its
        // one-texel level, and a chunk's straight runs may be drawn as single quads
        // (see mark_batcher.h).
        float coarseBelow = 0.70710678f;  // a plain white surface: as a square picture
        // A picture 256 wide and 64 high with tiling.y = 1 gives 0.707 * 64 / 256, about 0.18
        // pixels; a square one keeps 0.707. Zero or negative tiling gives 0, which no chunk can be
        // below, so the full list is used.
        if (m.texture && m.texture->width > 0 && m.texture->height > 0) {
            coarseBelow *= std::max(0.0f, m.tiling.y) * static_cast<float>(m.texture->height) /
                           static_cast<float>(std::max(m.texture->width, m.texture->height));
        }
        // Runs of marks in view, in the order they were laid; neighbouring runs drawn from the
        // same list lie next to each other in it and go in one call.
        std::size_t first = 0, count = 0;
        bool coarse = false;
        auto flush = [&] {
            if (count == 0) return;
            // The index buffer binding is part of the vertex array object, so it may still be the
            // other list from an earlier run and is bound for each one.
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, coarse ? b.coarseIbo : b.ibo);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(first * sizeof(std::uint32_t)));
            ++stats.drawCalls;
            stats.triangles += static_cast<int>(count / 3);
            count = 0;
        };
        for (const auto& c : b.chunks) {
            if (c.indexCount == 0) continue;
            // A hidden chunk's indices lie between its neighbours', so the open run has to end
            // before it.
            if (!cam.frustum.sees(c.lo, c.hi)) {
                flush();
                continue;
            }
            const bool far = looksShorterThan(c.lo, c.hi, c.longest, coarseBelow, cam);
            // flush() picks the buffer by the old value of coarse, so it must run before the
            // change. Chunks going near, near, far make two calls.
            if (far != coarse) flush();
            coarse = far;
            // Only the chunk that opens a run sets its start; those after it just lengthen it.
            if (count == 0) first = coarse ? c.firstCoarse : c.firstIndex;
            count += coarse ? c.coarseCount : c.indexCount;
            stats.objectsDrawn += c.marks;
        }
        flush();
        if (blend) {
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
        }
    }
    if (started) glDisable(GL_POLYGON_OFFSET_FILL);
}

}  // namespace engine::gles3
