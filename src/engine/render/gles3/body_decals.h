#pragma once
// A decal over an opaque body (a car's stripes and numbers over its paint) is drawn in the
// body's own pass: the body's shader reads the decal's picture too and blends it in, lit as
// the decal's material, so the body's triangles are shaded, set up and binned once instead of
// again under the decal. It looks as the decal blended over the body in a pass of its own.
// Decals that cannot be drawn so stay in the blended pass: over a see-through body, with
// added light, with another side rule than the body's, or a second decal on one body.
#include <vector>

#include "engine/render/gles3/scene_view.h"

namespace engine::gles3 {

class BodyDecals {
public:
    struct Body {
        const DrawItem* body;
        const DrawItem* decal;
    };
    // Moves each opaque body that carries a decal from `opaque` to bodies(), and takes its
    // decal out of `blended`.
    void prepare(std::vector<const DrawItem*>& opaque, std::vector<const DrawItem*>& blended);
    const std::vector<Body>& bodies() const { return bodies_; }

private:
    std::vector<Body> bodies_;
};

}  // namespace engine::gles3
