/*
 * Redirects the 3-D drawing into a target of another size and stretches the result back over the
 * window. begin() notes the framebuffer bound at that moment, makes the target anew only when its
 * size changes, and binds it. finish() relies on both, so it may follow only a begin() that
 * returned true.
 */
#include "engine/render/gles3/scaled_view.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace engine::gles3 {

bool ScaledView::begin(int width, int height, float scale) {
    if (broken_ || width <= 0 || height <= 0) return false;
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &samples);
    if (samples > 0) return false;  // a multisampled window takes no stretched copy
    const int w = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * scale)));
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &window_);
    if ((w != target_.width || h != target_.height || !target_.framebuffer) &&
        !target_.make(w, h, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL_ATTACHMENT, static_cast<GLuint>(window_))) {
        Log::warning("Renderer: no offscreen target for a scaled view; drawn at full resolution");
        // One refusal is final: later calls return false at once, without trying or warning again.
        broken_ = true;
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target_.framebuffer);
    return true;
}

void ScaledView::finish(int windowWidth, int windowHeight) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target_.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(window_));
    // A blit is clipped by the scissor box, which would cut the stretched picture.
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, target_.width, target_.height, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(window_));
}

}  // namespace engine::gles3
