#pragma once
// The 3-D view drawn at a fraction of the window's resolution: into an offscreen target of
// that size, then stretched over the window (bilinear) before the GUI is drawn on top at full
// size. Needs a current GL ES 3.0 context.
#include <GLES3/gl3.h>

#include "engine/render/gles3/offscreen_target.h"

namespace engine::gles3 {

class ScaledView {
public:
    ScaledView() = default;
    ScaledView(const ScaledView&) = delete;
    ScaledView& operator=(const ScaledView&) = delete;

    // Binds the offscreen target for a window of width x height drawn at `scale`; false (the
    // view is drawn into the window as before) for a multisampled window or when the driver
    // refuses the target.
    bool begin(int width, int height, float scale);
    int width() const { return target_.width; }
    int height() const { return target_.height; }
    // Stretches the picture over the window's framebuffer (bound on entry to begin()), which
    // stays bound.
    void finish(int windowWidth, int windowHeight);
    void forget() { target_.forget(); }  // context lost: the GL names are gone with it

private:
    OffscreenTarget target_;
    GLint window_ = 0;
    bool broken_ = false;
};

}  // namespace engine::gles3
