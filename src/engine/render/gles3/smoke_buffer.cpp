/*
 * Renders into a picture half the viewport's size, then lays it over the frame. begin() notes the
 * bound target, builds the program and the picture when they are needed, copies depth in and
 * leaves the picture bound for the caller's draws; end() goes back to the noted target and draws
 * one triangle through a scissor. end() must follow a begin() that returned true, since it relies
 * on previous_, viewport_ and region_ from that call. A refused program, target or depth copy sets
 * broken_, and from then on begin() returns false at once.
 */
#include "engine/render/gles3/smoke_buffer.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"

namespace engine::gles3 {

namespace {

// One triangle over the whole viewport; the scissor keeps it to the particles' rectangle.
const char* const kVertex = R"(#version 300 es
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Each pixel takes the half-resolution picture filtered at its own place in it.
const char* const kFragment = R"(#version 300 es
precision highp float;
uniform sampler2D uPicture;
uniform vec2 uOrigin;   // the viewport's corner, in pixels
uniform vec2 uScale;    // one over the picture's size in pixels of the frame
out vec4 fragColor;
void main() {
    fragColor = texture(uPicture, (gl_FragCoord.xy - uOrigin) * uScale);
}
)";

}  // namespace

SmokeBuffer::~SmokeBuffer() { destroy(); }

// Drops the names without deleting them: they died with the context, and a new one may hand out
// the same numbers. With framebuffer_ at 0 the next begin() makes the picture again.
void SmokeBuffer::forget() {
    program_.forget();
    framebuffer_ = colour_ = depth_ = vao_ = 0;
    width_ = height_ = 0;
}

// Zeroed names make a second call harmless. program_ stays, so a change of size does not rebuild
// the shaders.
void SmokeBuffer::destroy() {
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (colour_) glDeleteTextures(1, &colour_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    framebuffer_ = colour_ = depth_ = vao_ = 0;
    width_ = height_ = 0;
}

// Needs previous_ already read by begin(), because that target is bound again before returning.
bool SmokeBuffer::make(int width, int height) {
    destroy();
    glGenTextures(1, &colour_);
    glBindTexture(GL_TEXTURE_2D, colour_);
    // Immutable storage cannot be resized, which is why another size means a new texture.
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, width, height);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    // A depth blit demands the same format on both sides; a frame with another one raises the GL
    // error that begin() tests for.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous_));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        Log::warning("Renderer: half-resolution target for the particles refused (status " + std::to_string(status) +
                     "); drawing them at full resolution");
        destroy();
        return false;
    }
    // Holds no attributes: the vertex shader makes its corners from gl_VertexID.
    glGenVertexArrays(1, &vao_);
    width_ = width;
    height_ = height;
    return true;
}

bool SmokeBuffer::begin(const PixelRect& viewport, const PixelRect& region) {
    // A side below 2 pixels would halve to a picture of size 0.
    if (broken_ || viewport.width < 2 || viewport.height < 2 || region.width <= 0 || region.height <= 0) return false;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous_);
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &samples);
    if (samples > 0) return false;  // a multisampled depth cannot be copied at another size
    if (!program_.valid() && !program_.build("particles laid over", kVertex, kFragment)) {
        broken_ = true;
        return false;
    }
    const int w = viewport.width / 2, h = viewport.height / 2;
    if ((w != width_ || h != height_ || !framebuffer_) && !make(w, h)) {
        broken_ = true;
        return false;
    }
    // The region in the picture's pixels, a pixel wider on each side for the filtering.
    const int x0 = std::max(0, (region.x - viewport.x) / 2 - 1), y0 = std::max(0, (region.y - viewport.y) / 2 - 1);
    // The + 1 before halving rounds up. With the viewport at 0, a region from 10 to 31 gives x0 =
    // 10 / 2 - 1 = 4 and x1 = 32 / 2 + 1 = 17, covering frame pixels 8 to 33.
    const int x1 = std::min(w, (region.x + region.width - viewport.x + 1) / 2 + 1);
    const int y1 = std::min(h, (region.y + region.height - viewport.y + 1) / 2 + 1);
    if (x1 <= x0 || y1 <= y0) return false;
    viewport_ = viewport;
    region_ = {x0, y0, x1 - x0, y1 - y0};

    // Older errors are drained so that the test after the blit sees only what this sequence
    // raised.
    while (glGetError() != GL_NO_ERROR) {
    }
    // Only the draw binding moves, so the blit still reads from the target bound for reading.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
    glEnable(GL_SCISSOR_TEST);
    glScissor(region_.x, region_.y, region_.width, region_.height);
    // The source is exactly twice the destination, and depth may only be copied with GL_NEAREST.
    glBlitFramebuffer(viewport.x + 2 * x0, viewport.y + 2 * y0, viewport.x + 2 * x1, viewport.y + 2 * y1, x0, y0, x1, y1,
                      GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    if (glGetError() != GL_NO_ERROR) {
        Log::warning("Renderer: the frame's depth cannot be copied for the particles; drawing them at full resolution");
        broken_ = true;
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous_));
        glScissor(viewport.x, viewport.y, viewport.width, viewport.height);
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    // glClear obeys the colour mask, so a mask left by earlier drawing would keep old pixels.
    // Alpha 0 leaves the frame unchanged where nothing is drawn.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glViewport(0, 0, w, h);
    return true;
}

void SmokeBuffer::end() {
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous_));
    glViewport(viewport_.x, viewport_.y, viewport_.width, viewport_.height);
    glScissor(viewport_.x + 2 * region_.x, viewport_.y + 2 * region_.y, 2 * region_.width, 2 * region_.height);
    // The triangle would otherwise be tested against the frame's depth and could be hidden by it.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    // The colour already carries its alpha: 0.5 with alpha 0.5 over 0.2 gives 0.5 + 0.5 * 0.2 =
    // 0.6.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    program_.use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, colour_);
    glUniform1i(program_.uniform("uPicture"), 0);
    glUniform2f(program_.uniform("uOrigin"), static_cast<float>(viewport_.x), static_cast<float>(viewport_.y));
    // A picture 400 wide spans 800 frame pixels, so the factor is 0.5 / 400 = 1 / 800.
    glUniform2f(program_.uniform("uScale"), 0.5f / static_cast<float>(width_), 0.5f / static_cast<float>(height_));
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glEnable(GL_DEPTH_TEST);
    glScissor(viewport_.x, viewport_.y, viewport_.width, viewport_.height);
}

}  // namespace engine::gles3
