#pragma once
// A framebuffer of one colour and one depth renderbuffer at a given size: what the kept
// mirror view and the scaled 3-D view draw into before they are copied to the window.
// Needs a current GL ES 3.0 context.
#include <GLES3/gl3.h>

namespace engine::gles3 {

struct OffscreenTarget {
    GLuint framebuffer = 0, colour = 0, depth = 0;
    int width = 0, height = 0;

    OffscreenTarget() = default;
    ~OffscreenTarget() { destroy(); }
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    // Makes the target anew at width x height with the depth format and attachment given;
    // `restore` is bound afterwards. False, with nothing kept, when the driver refuses it.
    bool make(int w, int h, GLenum depthFormat, GLenum depthAttachment, GLuint restore);
    void destroy();
    void forget() { framebuffer = colour = depth = 0, width = height = 0; }  // context lost
};

}  // namespace engine::gles3
