#pragma once
// A camera's view kept from the frame it was drawn in: drawn into an offscreen target of its
// own size now and then, and copied into its place in every frame (the low detail level's
// mirror view, drawn every third frame). Needs a current GL ES 3.0 context.
#include <GLES3/gl3.h>

#include "engine/render/gles3/offscreen_target.h"

namespace engine::gles3 {

class KeptView {
public:
    KeptView() = default;
    KeptView(const KeptView&) = delete;
    KeptView& operator=(const KeptView&) = delete;

    // Whether the view must be drawn in this frame: it never was since forget()/drop(), its
    // size changed, or `every` frames have passed since. When it must, the offscreen target
    // (width x height) is bound for it; false as well when the driver refuses the target
    // (broken() then says so, and the view is drawn in place as before).
    bool due(int width, int height, int every);
    // After drawing into it: binds `target` again and copies the kept picture into
    // (x, y, width, height) of it.
    void show(GLuint target, int x, int y);
    // The kept picture belongs to a view that is gone (another scene, another level).
    void drop() { drawnAt_ = -1; }
    bool broken() const { return broken_; }
    void forget();  // context lost: the GL names are gone with it

private:
    OffscreenTarget target_;
    long frame_ = 0, drawnAt_ = -1;
    bool broken_ = false;
};

}  // namespace engine::gles3
