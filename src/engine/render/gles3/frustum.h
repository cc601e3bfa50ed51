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

private:
    Vec4 planes_[6]{};
    bool all_ = true;
};

}  // namespace engine::gles3
