#pragma once
// Smooth edges by a post-process pass: the 3-D view is drawn into an offscreen colour
// texture, then one full-screen pass writes it to the window, blending across edges found
// in its luminance (a fast approximate anti-aliasing filter). Flat areas come through
// unchanged. The GUI is drawn after, sharp. Needs a current GL ES 3.0 context.
#include <GLES3/gl3.h>

#include "engine/render/gles3/gl_program.h"

namespace engine::gles3 {

class EdgeFilter {
public:
    EdgeFilter() = default;
    ~EdgeFilter();
    EdgeFilter(const EdgeFilter&) = delete;
    EdgeFilter& operator=(const EdgeFilter&) = delete;

    // Binds the offscreen target (made or resized to width x height) for the 3-D view;
    // false (drawing goes to the window as before) when the driver refuses it.
    bool begin(int width, int height);
    // Writes the filtered picture to the window's framebuffer, which stays bound.
    void apply();
    // Forgets the GL names without deleting them (the context that owned them is gone).
    void forget();

private:
    void destroy();
    GlProgram program_;
    GLuint framebuffer_ = 0, colour_ = 0, depth_ = 0, vao_ = 0;
    int width_ = 0, height_ = 0;
    bool broken_ = false;
};

}  // namespace engine::gles3
