#pragma once
// The passes of a frame, for measuring what each costs (bench/frame_cost.cpp): a mask of the
// passes to draw and a call at the start of each, in which a benchmark may set GL state of
// its own (the renderer never touches the stencil buffer, so a stencil count of fragments
// set there holds for the pass). Cameras after the first (the mirror view) are one pass.
#include <functional>

namespace engine::gles3 {

enum class Pass : unsigned {
    Opaque = 1,     // floors and opaque meshes, near to far
    Marks = 2,      // tyre marks, opaque and see-through
    Sky = 4,
    Blended = 8,    // glass, decals, the gloss over floors
    Particles = 16,
    Mirror = 32,    // every camera after the first, all of its passes
    Hud = 64,       // the GUI record
};
constexpr unsigned kAllPasses = 127;

struct PassControl {
    unsigned draw = kAllPasses;
    std::function<void(Pass)> onPass;

    bool begin(Pass p) const {
        if (!(draw & static_cast<unsigned>(p))) return false;
        if (onPass) onPass(p);
        return true;
    }
};

}  // namespace engine::gles3
