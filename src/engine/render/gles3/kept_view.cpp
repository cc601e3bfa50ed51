#include "engine/render/gles3/kept_view.h"

#include "engine/core/log.h"

namespace engine::gles3 {

KeptView::~KeptView() { destroy(); }

void KeptView::destroy() {
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (colour_) glDeleteRenderbuffers(1, &colour_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    forget();
}

void KeptView::forget() {
    framebuffer_ = colour_ = depth_ = 0;
    width_ = height_ = 0;
    drawnAt_ = -1;
}

bool KeptView::due(int width, int height, int every) {
    ++frame_;
    if (broken_ || width <= 0 || height <= 0) return false;
    if (width != width_ || height != height_ || !framebuffer_) {
        destroy();
        glGenRenderbuffers(1, &colour_);
        glBindRenderbuffer(GL_RENDERBUFFER, colour_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glGenFramebuffers(1, &framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!complete) {
            Log::warning("Renderer: no offscreen target for a kept view; it is drawn in every frame");
            destroy();
            broken_ = true;
            return false;
        }
        width_ = width;
        height_ = height;
    }
    if (drawnAt_ >= 0 && frame_ - drawnAt_ < every) return false;
    drawnAt_ = frame_;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    return true;
}

void KeptView::show(GLuint target, int x, int y) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
    glDisable(GL_SCISSOR_TEST);  // the copy is cut by the scissor too
    glBlitFramebuffer(0, 0, width_, height_, x, y, x + width_, y + height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
}

}  // namespace engine::gles3
