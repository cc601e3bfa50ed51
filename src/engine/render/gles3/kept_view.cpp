/*
 * Redraws a view offscreen only now and then and copies the kept picture to a target framebuffer.
 * Call due() once a frame, as it counts the frames; when it returns true, draw into the
 * framebuffer it bound, then call show().
 */
#include "engine/render/gles3/kept_view.h"

#include "engine/core/log.h"

namespace engine::gles3 {

void KeptView::forget() {
    target_.forget();
    drawnAt_ = -1;
}

bool KeptView::due(int width, int height, int every) {
    ++frame_;
    if (broken_ || width <= 0 || height <= 0) return false;
    if (width != target_.width || height != target_.height || !target_.framebuffer) {
        drawnAt_ = -1;
        if (!target_.make(width, height, GL_DEPTH_COMPONENT24, GL_DEPTH_ATTACHMENT, 0)) {
            Log::warning("Renderer: no offscreen target for a kept view; it is drawn in every frame");
            broken_ = true;
            return false;
        }
    }
    // With `every` at 3, a view drawn in frame 1 is reused in 2 and 3 and drawn again in 4.
    if (drawnAt_ >= 0 && frame_ - drawnAt_ < every) return false;
    drawnAt_ = frame_;
    glBindFramebuffer(GL_FRAMEBUFFER, target_.framebuffer);
    return true;
}

void KeptView::show(GLuint target, int x, int y) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target_.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
    glDisable(GL_SCISSOR_TEST);  // the copy is cut by the scissor too
    glBlitFramebuffer(0, 0, target_.width, target_.height, x, y, x + target_.width, y + target_.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
}

}  // namespace engine::gles3
