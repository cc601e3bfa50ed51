/*
 * Makes and deletes the GL objects of an offscreen target, whose names are all zero whenever it
 * has none, after a failed make as well.
 */
#include "engine/render/gles3/offscreen_target.h"

namespace engine::gles3 {

bool OffscreenTarget::make(int w, int h, GLenum depthFormat, GLenum depthAttachment, GLuint restore) {
    // The old objects go first, so that making the target again does not leak them.
    destroy();
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, depthFormat, w, h);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, depthAttachment, GL_RENDERBUFFER, depth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // Rebound before the check below, so that the caller's framebuffer is back on failure too.
    glBindFramebuffer(GL_FRAMEBUFFER, restore);
    if (!complete) {
        destroy();
        return false;
    }
    width = w;
    height = h;
    return true;
}

void OffscreenTarget::destroy() {
    if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
    if (colour) glDeleteRenderbuffers(1, &colour);
    if (depth) glDeleteRenderbuffers(1, &depth);
    // Zeroed names make a second destroy do nothing.
    forget();
}

}  // namespace engine::gles3
