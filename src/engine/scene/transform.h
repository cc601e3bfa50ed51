#pragma once
// Position, rotation and scale of a scene object, relative to its parent.
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;  // note glm's constructor order: Quat(w, x, y, z)
using Mat4 = glm::mat4;

// Quaternion from (x, y, z, w) as stored in files and records; all-zero means identity.
Quat quatFromXYZW(float x, float y, float z, float w);
// Rotation from Euler angles in degrees, applied z, then x, then y (yaw last).
Quat quatFromEulerDegrees(Vec3 degrees);

class GameObject;

class Transform {
public:
    explicit Transform(GameObject* owner) : owner_(owner) {}

    GameObject* gameObject() const { return owner_; }

    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    void setLocalPosition(Vec3 p) { localPosition_ = p; }
    void setLocalRotation(Quat q) { localRotation_ = q; }
    void setLocalScale(Vec3 s) { localScale_ = s; }
    void setLocalEulerAngles(Vec3 degrees) { localRotation_ = quatFromEulerDegrees(degrees); }

    Vec3 position() const;        // world position
    Quat rotation() const;        // world rotation
    void setPosition(Vec3 world);
    void setRotation(Quat world);
    void translate(Vec3 worldDelta) {
        if (!parent_) localPosition_ += worldDelta;  // a root's local position is its world one
        else setPosition(position() + worldDelta);
    }
    // Rotates about an axis of the object's own frame by `degrees`.
    void rotateLocal(Vec3 axis, float degrees);

    Mat4 localMatrix() const;
    Mat4 worldMatrix() const;

    Transform* parent() const { return parent_; }
    // Re-parents; keeps the world position, rotation and scale when `keepWorld`.
    void setParent(Transform* parent, bool keepWorld = true);
    const std::vector<Transform*>& children() const { return children_; }

private:
    GameObject* owner_;
    Vec3 localPosition_{0.0f};
    Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 localScale_{1.0f};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

}  // namespace engine
