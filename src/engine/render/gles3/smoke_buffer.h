#pragma once
// A half-resolution offscreen picture for the particles: the depth of what is already drawn
// is copied into it (over the particles' screen rectangle only, one depth value for each
// 2 x 2 pixels), the puffs are blended into it with their colours times their alpha, and the
// result is laid over that rectangle of the frame in one pass. Smoke is soft: at half the
// resolution it looks the same, for a quarter of the blended pixels. Where the frame cannot
// give its depth that way (multisampled), begin() refuses and the particles are drawn as ever.
#include <GLES3/gl3.h>

#include "engine/render/gles3/gl_program.h"

namespace engine::gles3 {

// A rectangle of pixels, x and y from the bottom left as GL counts them.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
};

class SmokeBuffer {
public:
    SmokeBuffer() = default;
    ~SmokeBuffer();
    SmokeBuffer(const SmokeBuffer&) = delete;
    SmokeBuffer& operator=(const SmokeBuffer&) = delete;

    // Makes the half-resolution picture of `viewport` the target, cleared over `region` (within
    // the viewport) with the frame's depth there; false (nothing changed) when it cannot.
    bool begin(const PixelRect& viewport, const PixelRect& region);
    // Back to the frame's target, the picture laid over the region (blended, premultiplied).
    void end();
    void forget();  // context lost

private:
    void destroy();
    bool make(int width, int height);

    GlProgram program_;
    GLuint framebuffer_ = 0, colour_ = 0, depth_ = 0, vao_ = 0;
    int width_ = 0, height_ = 0;  // of the picture
    GLint previous_ = 0;          // the frame's target
    PixelRect viewport_, region_;
    bool broken_ = false;
};

}  // namespace engine::gles3
