#include "engine/scene/transform.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/same_everywhere_math.h"

namespace engine {

namespace {
// glm::angleAxis with the sine and cosine that are the same on every machine: a rotation
// set up here may move an object in the fixed step.
Quat aboutAxis(float radians, Vec3 unitAxis) {
    const SinCos half = sinCos(radians * 0.5f);
    return Quat(half.cos, unitAxis * half.sin);
}
}  // namespace

Quat quatFromXYZW(float x, float y, float z, float w) {
    const float len2 = x * x + y * y + z * z + w * w;
    // All-zero (an unset rotation in a file) and non-finite values mean "no rotation".
    if (!(len2 > 1e-12f) || !std::isfinite(len2)) return Quat(1.0f, 0.0f, 0.0f, 0.0f);
    const float inv = 1.0f / std::sqrt(len2);
    return Quat(w * inv, x * inv, y * inv, z * inv);
}

Quat quatFromEulerDegrees(Vec3 degrees) {
    const Vec3 r = glm::radians(degrees);
    const Quat qx = aboutAxis(r.x, Vec3(1, 0, 0));
    const Quat qy = aboutAxis(r.y, Vec3(0, 1, 0));
    const Quat qz = aboutAxis(r.z, Vec3(0, 0, 1));
    // Applied to a vector: z first, then x, then y.
    return qy * qx * qz;
}

Mat4 Transform::localMatrix() const {
    Mat4 m = glm::translate(Mat4(1.0f), localPosition_);
    m *= glm::mat4_cast(localRotation_);
    return glm::scale(m, localScale_);
}

Mat4 Transform::worldMatrix() const {
    Mat4 m = localMatrix();
    for (const Transform* p = parent_; p; p = p->parent_) m = p->localMatrix() * m;
    return m;
}

Vec3 Transform::position() const {
    if (!parent_) return localPosition_;
    return Vec3(parent_->worldMatrix() * Vec4(localPosition_, 1.0f));
}

Quat Transform::rotation() const {
    Quat q = localRotation_;
    for (const Transform* p = parent_; p; p = p->parent_) q = p->localRotation_ * q;
    return q;
}

void Transform::setPosition(Vec3 world) {
    if (!parent_) {
        localPosition_ = world;
        return;
    }
    localPosition_ = Vec3(glm::inverse(parent_->worldMatrix()) * Vec4(world, 1.0f));
}

void Transform::setRotation(Quat world) {
    if (!parent_) {
        localRotation_ = world;
        return;
    }
    localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * world);
}

void Transform::rotateLocal(Vec3 axis, float degrees) {
    const float len = glm::length(axis);
    if (!(len > 0.0f)) return;
    localRotation_ = glm::normalize(localRotation_ * aboutAxis(glm::radians(degrees), axis / len));
}

namespace {
Vec3 lossyScale(const Transform& t) {
    Vec3 s = t.localScale();
    for (const Transform* p = t.parent(); p; p = p->parent()) s *= p->localScale();
    return s;
}
}  // namespace

void Transform::setParent(Transform* parent, bool keepWorld) {
    if (parent == parent_ || parent == this) return;
    // Refuse to make a cycle: the new parent may not be one of our descendants.
    for (const Transform* p = parent; p; p = p->parent_)
        if (p == this) return;

    const Vec3 worldPos = position();
    const Quat worldRot = rotation();
    const Vec3 worldScale = lossyScale(*this);

    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);

    if (keepWorld) {
        setPosition(worldPos);
        setRotation(worldRot);
        Vec3 ps = parent_ ? lossyScale(*parent_) : Vec3(1.0f);
        for (int i = 0; i < 3; ++i) localScale_[i] = ps[i] != 0.0f ? worldScale[i] / ps[i] : worldScale[i];
    }
}

}  // namespace engine
