#pragma once
// What one frame of the 3-D world looks like to the GL renderer, gathered from the World
// (scene_collect.cpp) or written by hand in tools and tests.
//
// Conventions of the scene files: +x right, +y up, a camera looks along its object's +z.
#include <memory>
#include <optional>
#include <vector>

#include "engine/scene/components.h"
#include "engine/scene/world.h"

namespace engine {
class Mesh;
class Material;
class ParticleEffect;
}  // namespace engine

namespace engine::gles3 {

struct DrawItem {
    std::shared_ptr<Mesh> mesh;
    int submesh = 0;
    std::shared_ptr<Material> material;  // may be empty: a plain white surface
    Mat4 model{1.0f};
    bool lightProbe = false;  // lit with the scene's ambient probe colour
    bool overlay = false;     // a material beyond the submesh count: drawn alpha-blended on top
};

struct CameraView {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float fieldOfView = 60.0f;
    float nearClip = 0.1f;
    float farClip = 2000.0f;
    Vec4 viewport{0.0f, 0.0f, 1.0f, 1.0f};  // normalised, y up
    int depth = 0;
    bool mirror = false;
    bool keepWidth = false;  // Camera::keepWidth
};

struct SunLight {
    Vec3 direction{0.3f, -1.0f, 0.5f};  // the way the light travels
    Vec3 color{1.0f};
    float intensity = 1.0f;
};

struct ParticleView {
    const ParticleEmitter* emitter = nullptr;
    std::shared_ptr<ParticleEffect> effect;
};

struct SceneView {
    SceneSettings settings;
    std::vector<CameraView> cameras;  // in drawing order
    std::optional<SunLight> sun;
    std::vector<DrawItem> items;
    std::vector<ParticleView> particles;
};

// Gathers the active cameras (sorted by depth), the first directional light, every shown
// mesh renderer and particle emitter of the world, from the world's lists of renderers,
// cameras and emitters. Lights have no list: the sun found by a walk over the objects is kept
// while its object stays (a walk again when it goes, and now and then).
class SceneCollector {
public:
    void collect(const World& world, SceneView& out);

private:
    const Light* findSun(const World& world);
    const GameObject* sunObject_ = nullptr;
    const Light* sun_ = nullptr;
    long frames_ = 0, lastWalk_ = -1;
    std::size_t objectsAtWalk_ = 0;
};

}  // namespace engine::gles3
