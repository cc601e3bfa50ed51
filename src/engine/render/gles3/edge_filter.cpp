/*
 * Draws the 3-D view through an offscreen target and smooths its edges on the way to the window.
 * Each frame begin() binds the target, the caller draws the view, and apply() runs the shader over
 * the colour texture with one triangle, whose corners (-1,-1), (3,-1) and (-1,3) cover the whole
 * screen. apply() relies on the size and GL names left by a begin() that returned true. The target
 * is kept between frames and made again when the size changes or after forget().
 */
#include "engine/render/gles3/edge_filter.h"

#include <string>

#include "engine/core/log.h"

namespace engine::gles3 {

namespace {

// One triangle covering the screen, from gl_VertexID alone.
const char* kVertex = R"(#version 300 es
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// The luminance of the pixel and its four diagonal neighbours gives the edge's direction;
// two and four bilinear samples along that direction give two blends, and the wider one is
// taken unless its luminance leaves the neighbourhood's range (then it crossed a second
// edge). Where the neighbourhood's contrast is low the pixel is copied as it is.
const char* kFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D u_picture;
uniform vec2 u_texel;
out vec4 fragColor;
const vec3 kLuma = vec3(0.299, 0.587, 0.114);
const float kSpanMax = 8.0;
const float kReduceMul = 1.0 / 8.0;
const float kReduceMin = 1.0 / 128.0;
const float kContrastMin = 1.0 / 24.0;
vec3 pick(vec2 uv) { return texture(u_picture, uv).rgb; }
void main() {
    vec2 uv = gl_FragCoord.xy * u_texel;
    vec3 m = pick(uv);
    float lm = dot(m, kLuma);
    float nw = dot(pick(uv + vec2(-1.0, -1.0) * u_texel), kLuma);
    float ne = dot(pick(uv + vec2(1.0, -1.0) * u_texel), kLuma);
    float sw = dot(pick(uv + vec2(-1.0, 1.0) * u_texel), kLuma);
    float se = dot(pick(uv + vec2(1.0, 1.0) * u_texel), kLuma);
    float lo = min(lm, min(min(nw, ne), min(sw, se)));
    float hi = max(lm, max(max(nw, ne), max(sw, se)));
    if (hi - lo < max(kContrastMin, hi * 0.125)) {
        fragColor = vec4(m, 1.0);
        return;
    }
    vec2 dir = vec2(-((nw + ne) - (sw + se)), (nw + sw) - (ne + se));
    float reduce = max((nw + ne + sw + se) * 0.25 * kReduceMul, kReduceMin);
    float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
    dir = clamp(dir * scale, vec2(-kSpanMax), vec2(kSpanMax)) * u_texel;
    vec3 a = 0.5 * (pick(uv + dir * (1.0 / 3.0 - 0.5)) + pick(uv + dir * (2.0 / 3.0 - 0.5)));
    vec3 b = 0.5 * a + 0.25 * (pick(uv - dir * 0.5) + pick(uv + dir * 0.5));
    float lb = dot(b, kLuma);
    fragColor = vec4(lb < lo || lb > hi ? a : b, 1.0);
}
)";

}  // namespace

// Deletes GL objects, so their context must be current, unless forget() has already zeroed the
// names.
EdgeFilter::~EdgeFilter() { destroy(); }

bool EdgeFilter::begin(int width, int height) {
    // After a failed shader build or a refused target, broken_ makes later calls return false at
    // once, so the failure is not repeated and logged every frame.
    if (broken_ || width <= 0 || height <= 0) return false;
    if (!program_.valid() && !program_.build("edge filter", kVertex, kFragment)) {
        broken_ = true;
        return false;
    }
    if (width != width_ || height != height_ || !framebuffer_) {
        // Texture storage made by glTexStorage2D cannot be resized, so a new size needs new
        // objects.
        destroy();
        glGenTextures(1, &colour_);
        glBindTexture(GL_TEXTURE_2D, colour_);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, width, height);
        // The shader samples between texels along an edge, which needs linear filtering. Clamping
        // keeps the neighbours of a border pixel from being read from the opposite side.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glGenFramebuffers(1, &framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        // Back to the window before the status is judged, so a refusal leaves the caller drawing
        // there.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            Log::warning("Renderer: offscreen target for smooth edges refused (status " + std::to_string(status) +
                         "); drawing without it");
            destroy();
            broken_ = true;
            return false;
        }
        // Stays without attributes, as the vertex shader uses only gl_VertexID; having its own
        // keeps arrays enabled elsewhere out of this draw.
        glGenVertexArrays(1, &vao_);
        width_ = width;
        height_ = height;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    return true;
}

void EdgeFilter::apply() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width_, height_);
    // State left by the 3-D view could clip, reject or blend the full-screen triangle. These tests
    // stay off afterwards, so later drawing must enable what it needs.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    program_.use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, colour_);
    glUniform1i(program_.uniform("u_picture"), 0);
    // One texel's size in texture coordinates. Pixel centres times this land on texel centres: at
    // width 1280 the first is 0.5 / 1280.
    glUniform2f(program_.uniform("u_texel"), 1.0f / static_cast<float>(width_), 1.0f / static_cast<float>(height_));
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    // Depth writes must be on again, because glClear obeys the mask and would otherwise leave the
    // depth buffer as it was.
    glDepthMask(GL_TRUE);
}

void EdgeFilter::forget() {
    program_.forget();
    framebuffer_ = colour_ = depth_ = vao_ = 0;
    width_ = height_ = 0;
}

// Leaves program_ alone, so a resize does not compile the shaders again. Zeroing the names makes a
// second call harmless and sends begin() to make a new target.
void EdgeFilter::destroy() {
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (colour_) glDeleteTextures(1, &colour_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    framebuffer_ = colour_ = depth_ = vao_ = 0;
    width_ = height_ = 0;
}

}  // namespace engine::gles3
