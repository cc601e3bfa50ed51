#include "engine/render/gles3/frustum.h"

#include <algorithm>
#include <cmath>

namespace engine::gles3 {

Frustum::Frustum(const Mat4& m) : all_(false) {
    // Rows of the matrix combined (clip-space |x|, |y|, |z| <= w), each plane n.p + d >= 0 inside.
    const Vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const Vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const Vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const Vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
    planes_[0] = row3 + row0;
    planes_[1] = row3 - row0;
    planes_[2] = row3 + row1;
    planes_[3] = row3 - row1;
    planes_[4] = row3 + row2;
    planes_[5] = row3 - row2;
}

bool Frustum::sees(Vec3 lo, Vec3 hi) const {
    if (all_) return true;
    const Vec3 centre = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;
    for (const Vec4& p : planes_) {
        const Vec3 n(p);
        const float reach = std::abs(n.x) * half.x + std::abs(n.y) * half.y + std::abs(n.z) * half.z;
        // A small margin keeps boxes that only touch the plane (rounding, flat marks).
        if (glm::dot(n, centre) + p.w + reach < -1e-4f * (glm::length(n) + std::abs(p.w))) return false;
    }
    return true;
}

bool Frustum::sees(const Mat4& model, Vec3 lo, Vec3 hi) const {
    if (all_) return true;
    toWorld(model, lo, hi);
    return sees(lo, hi);
}

void Frustum::toWorld(const Mat4& model, Vec3& lo, Vec3& hi) {
    const Vec3 centre = Vec3(model * Vec4((lo + hi) * 0.5f, 1.0f));
    const Vec3 half = (hi - lo) * 0.5f;
    // The box's half sizes carried by the absolute matrix: a box around the turned box.
    const glm::mat3 a(glm::abs(Vec3(model[0])), glm::abs(Vec3(model[1])), glm::abs(Vec3(model[2])));
    const Vec3 worldHalf = a * half;
    lo = centre - worldHalf;
    hi = centre + worldHalf;
}

BoxSight sightOf(Vec3 lo, Vec3 hi, Vec3 eye, Vec3 forward) {
    BoxSight s{1e30f, 0.0f};
    for (int k = 0; k < 8; ++k) {
        const Vec3 corner((k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z);
        const Vec3 rel = corner - eye;
        const float depth = glm::dot(rel, forward);
        if (depth <= 0.0f) return {0.0f, 0.0f};
        s.nearest = std::min(s.nearest, depth);
        s.widest = std::max(s.widest, glm::length(rel - depth * forward) / depth);
    }
    return s;
}

}  // namespace engine::gles3
