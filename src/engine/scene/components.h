#pragma once
// Components a scene object can carry besides its transform.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/transform.h"

namespace engine {

class GameObject;
class Mesh;
class Material;
class ParticleEffect;
class Script;
class MeshRenderer;
class ParticleEmitter;

class Component {
public:
    virtual ~Component() = default;
    // Cheap type tests for the frame loop's walks (dynamic_cast costs more than the walk).
    virtual Script* asScript() { return nullptr; }
    virtual MeshRenderer* asMeshRenderer() { return nullptr; }
    virtual ParticleEmitter* asParticleEmitter() { return nullptr; }
    GameObject* gameObject() const { return owner_; }
    // Deep copy for cloning objects; the copy is attached to `newOwner` by the caller.
    virtual std::unique_ptr<Component> clone() const = 0;

private:
    friend class GameObject;
    GameObject* owner_ = nullptr;
};

// Draws a mesh with a list of materials. Material i paints submesh i; materials beyond the
// submesh count draw the last submesh again (how a decal is laid over a painted body).
class MeshRenderer : public Component {
public:
    std::shared_ptr<Mesh> mesh;
    std::vector<std::shared_ptr<Material>> materials;
    bool useLightProbes = false;  // take the scene's ambient probe colour
    bool castShadows = true;
    std::unique_ptr<Component> clone() const override;
    MeshRenderer* asMeshRenderer() override { return this; }
};

class Camera : public Component {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.1f;
    float farClip = 2000.0f;
    // Normalised viewport (x, y, width, height) with y up; a small one is a picture-in-picture.
    Vec4 viewport{0.0f, 0.0f, 1.0f, 1.0f};
    int depth = 0;  // cameras draw in increasing depth
    bool mirror = false;  // flips the picture horizontally (a rear-view mirror)
    // On pictures narrower than 16:9, widen the view to keep the sides of a 16:9 one.
    bool keepWidth = false;
    std::unique_ptr<Component> clone() const override;

    // The widest picture the scenes are composed for; a narrower one sees as far to the sides.
    static constexpr float kComposedAspect = 16.0f / 9.0f;
    // The vertical field of view (degrees) that keeps the sides of a 16:9 picture on one of
    // `aspect` (width / height): `fieldOfView` from 16:9 up (wider pictures see more to the
    // sides), wider for narrower ones down to a phone held upright, so what a scene shows at
    // 16:9 stays in view, undistorted. Used for cameras that `keepWidth`.
    static float verticalFieldOfView(float fieldOfView, float aspect);
    float fieldOfViewFor(float aspect) const { return keepWidth ? verticalFieldOfView(fieldOfView, aspect) : fieldOfView; }
};

class Light : public Component {
public:
    enum class Type { Directional, Point };
    Type type = Type::Directional;
    Vec3 color{1.0f};
    float intensity = 1.0f;
    float range = 10.0f;  // point lights
    std::unique_ptr<Component> clone() const override;
};

// Axis-aligned box in the object's frame (rotation ignored), for the downward ray cast.
class Collider : public Component {
public:
    Vec3 center{0.0f};
    Vec3 size{1.0f};
    std::unique_ptr<Component> clone() const override;
};

class ParticleEmitter : public Component {
public:
    std::shared_ptr<ParticleEffect> effect;
    bool emitting = true;
    // Live particles, advanced by the engine each frame (positions in world space).
    struct Particle {
        Vec3 position;
        Vec3 velocity;
        float age;
        float life;
        float size;
        bool odd;  // every other particle emitted: the half a thinner cloud leaves out
    };
    std::vector<Particle> particles;
    float emitCarry = 0.0f;
    bool nextOdd = false;
    std::unique_ptr<Component> clone() const override;
    ParticleEmitter* asParticleEmitter() override { return this; }
};

}  // namespace engine
