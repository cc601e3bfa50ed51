/*
 * Draws a world's items, particles and pictures ahead of time in small parts, so that work a
 * driver puts off until first use is done early. begin() gathers the scene, moves its cameras back
 * to see everything and lists the passes to make, one per kind of target. step() is then called
 * until it returns true; next_ and pass_ carry the place reached from one call to the next.
 */
#include "engine/render/gles3/program_warmup.h"

#include <algorithm>
#include <chrono>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/gles3/gui_drawer.h"
#include "engine/render/gles3/scene_drawer.h"
#include "engine/resources/mesh.h"

namespace engine::gles3 {

namespace {
// Cameras placed to see every item whole: each one of the scene's (its viewport and mirror
// kept) looking along +z at the sphere around everything, from twice its radius away.
void seeEverything(SceneView& view) {
    Vec3 lo(1e30f), hi(-1e30f);
    for (const DrawItem& it : view.items) {
        const Vec3 a = it.mesh->boundsMin(), b = it.mesh->boundsMax();
        // Each bit of c picks one axis's bound, so 5 is (b.x, a.y, b.z). All eight corners are
        // needed, as a rotation can make any of them the outermost.
        for (int c = 0; c < 8; ++c) {
            const Vec3 corner((c & 1) ? b.x : a.x, (c & 2) ? b.y : a.y, (c & 4) ? b.z : a.z);
            const Vec3 w = Vec3(it.model * Vec4(corner, 1.0f));
            lo = glm::min(lo, w);
            hi = glm::max(hi, w);
        }
    }
    // Otherwise the box stays inside out and squaring its size overflows a float.
    if (view.items.empty()) lo = hi = Vec3(0.0f);
    const Vec3 centre = (lo + hi) * 0.5f;
    // At least 1, so that the clip planes stay apart for a scene without extent.
    const float radius = std::max(1.0f, glm::length(hi - lo) * 0.5f);
    for (CameraView& c : view.cameras) {
        // From two radii away the sphere takes up 30 degrees to each side, within the 45 of the
        // view, and lies between depths of 1 and 3 radii, just inside the clip planes.
        c.position = centre - Vec3(0.0f, 0.0f, 2.0f * radius);
        c.rotation = Quat(1.0f, 0.0f, 0.0f, 0.0f);
        c.fieldOfView = 90.0f;
        c.keepWidth = false;
        c.nearClip = 0.9f * radius;
        c.farClip = 3.1f * radius;
    }
}
}  // namespace

void ProgramWarmup::begin(const World& preview, DetailLevel detail, float viewScale) {
    collector_.collect(preview, whole_);
    // As the frame draws them (Gles3Renderer::renderFrame): the coarser copies at low detail.
    if (detail == DetailLevel::Low)
        for (DrawItem& it : whole_.items)
            if (it.mesh && it.mesh->coarser) it.mesh = it.mesh->coarser;
    seeEverything(whole_);
    // Copied after the cameras were moved. step() replaces only the items and particles of part_,
    // so these hold for every part.
    part_.settings = whole_.settings;
    part_.sun = whole_.sun;
    part_.cameras = whole_.cameras;
    next_ = 0;
    pass_ = 0;
    passCount_ = 0;
    pictures_.clear();
    for (const auto& picture : preview.preloadedPictures()) {
        GuiRecord r{GuiRecord::Kind::Texture};
        r.rect = r.localRect = Rect{0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kHeight)};
        r.texture = picture;
        pictures_.push_back(std::move(r));
    }
    // Low detail with two cameras, a scale of 0.75 and some pictures gives four passes: window,
    // kept, scaled, Gui. Without cameras only the pictures are left to draw.
    if (!whole_.cameras.empty()) {
        passes_[passCount_++] = Into::Window;
        if (detail == DetailLevel::Low && whole_.cameras.size() > 1) passes_[passCount_++] = Into::KeptFormat;
        if (viewScale < 0.999f) passes_[passCount_++] = Into::ScaledFormat;
    }
    if (!pictures_.empty()) passes_[passCount_++] = Into::Gui;
}

bool ProgramWarmup::step(SceneDrawer& drawer, GuiDrawer& gui, const std::string& fontFile, double budgetMs) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    // Asked for, not assumed to be 0, and bound again at the end.
    GLint window = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &window);
    RenderStats stats;
    while (!done()) {
        GLuint into = static_cast<GLuint>(window);
        if (passes_[pass_] == Into::Gui) {
            glBindFramebuffer(GL_FRAMEBUFFER, into);
            gui.draw(pictures_, fontFile, std::string(), kWidth, kHeight, stats);
            ++pass_;
            continue;
        }
        if (passes_[pass_] != Into::Window) {
            // The same formats as the kept view's and the scaled view's targets.
            const bool kept = passes_[pass_] == Into::KeptFormat;
            OffscreenTarget& t = kept ? kept_ : scaled_;
            // Made when its pass first needs it and kept for later steps, so a refusal comes while
            // next_ is still 0 and the following pass starts at the first item.
            if (!t.framebuffer && !t.make(kWidth, kHeight, kept ? GL_DEPTH_COMPONENT24 : GL_DEPTH24_STENCIL8,
                                          kept ? GL_DEPTH_ATTACHMENT : GL_DEPTH_STENCIL_ATTACHMENT, into)) {
                ++pass_;  // refused: that view is then drawn in place, as the frame would
                continue;
            }
            into = t.framebuffer;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, into);
        const std::size_t end = std::min(whole_.items.size(), next_ + kPart);
        part_.items.assign(whole_.items.begin() + static_cast<std::ptrdiff_t>(next_),
                           whole_.items.begin() + static_cast<std::ptrdiff_t>(end));
        part_.particles.clear();
        // Particles go with the first part only, once per pass. A scene without items still gets
        // this one draw.
        if (next_ == 0) part_.particles = whole_.particles;
        drawer.draw(part_, kWidth, kHeight, stats);
        next_ = end;
        if (next_ >= whole_.items.size()) {
            // The kept view's copy into the window, as KeptView::show makes it.
            if (passes_[pass_] == Into::KeptFormat) {
                glBindFramebuffer(GL_READ_FRAMEBUFFER, into);
                glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(window));
                // A scissor rectangle left on would clip the copy.
                glDisable(GL_SCISSOR_TEST);
                glBlitFramebuffer(0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            }
            next_ = 0;
            ++pass_;
        }
        // Checked after a part is drawn, so each call gets on by at least one, however small the
        // budget.
        if (std::chrono::duration<double, std::milli>(Clock::now() - start).count() >= budgetMs) break;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(window));
    return done();
}

// For a lost context: the targets' names are dropped, not deleted.
void ProgramWarmup::forget() {
    kept_.forget();
    scaled_.forget();
}

}  // namespace engine::gles3
