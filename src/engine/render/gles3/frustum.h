#pragma once
// The six planes of a camera's view volume, for skipping what lies wholly outside it.
#include "engine/scene/transform.h"

namespace engine::gles3 {

class Frustum {
public:
    Frustum() = default;  // sees everything
    explicit Frustum(const Mat4& viewProj);
    // Whether a box given in a model's own frame (corners `lo`, `hi`) may be in view.
    bool sees(const Mat4& model, Vec3 lo, Vec3 hi) const;
    // The same for a box already in world space.
    bool sees(Vec3 lo, Vec3 hi) const;

    // A box given in a model's own frame, as a box around it in world space.
    static void toWorld(const Mat4& model, Vec3& lo, Vec3& hi);

private:
    Vec4 planes_[6]{};
    bool all_ = true;
};

// How a box in world space lies before an eye looking along `forward`: the nearest depth of
// its corners along the view axis (0 or less when one is at or behind the eye) and the widest
// tangent of a corner off the axis.
struct BoxSight {
    float nearest = 0.0f, widest = 0.0f;
};
BoxSight sightOf(Vec3 lo, Vec3 hi, Vec3 eye, Vec3 forward);

}  // namespace engine::gles3
