#include <algorithm>

#include "engine/render/gles3/scene_view.h"
#include "engine/resources/mesh.h"

namespace engine::gles3 {

namespace {
bool shown(const GameObject& o) { return !o.destroyed() && o.activeInHierarchy(); }
}  // namespace

const Light* SceneCollector::findSun(const World& world) {
    constexpr long kWalkEvery = 60;  // frames: a light shown or added later is found within a second
    const auto& objects = world.objects();
    bool keep = frames_ - lastWalk_ < kWalkEvery && lastWalk_ >= 0;
    if (keep && sunObject_) {
        // Still there? Compared by address only: the object may have been freed.
        keep = std::any_of(objects.begin(), objects.end(), [&](const auto& o) { return o.get() == sunObject_; }) &&
               shown(*sunObject_) &&
               std::any_of(sunObject_->components().begin(), sunObject_->components().end(), [&](const auto& c) {
                   // A new object at a freed one's address: trust only a light found on it.
                   const auto* light = dynamic_cast<const Light*>(c.get());
                   return light == sun_ && light->type == Light::Type::Directional;
               });
    } else if (keep) {
        keep = objects.size() == objectsAtWalk_;  // no sun last time: look again when objects come or go
    }
    if (keep) return sun_;
    lastWalk_ = frames_;
    objectsAtWalk_ = objects.size();
    sunObject_ = nullptr;
    sun_ = nullptr;
    for (const auto& object : objects) {
        if (!shown(*object)) continue;
        for (const auto& c : object->components())
            if (auto* light = dynamic_cast<const Light*>(c.get()); light && light->type == Light::Type::Directional) {
                sunObject_ = object.get();
                sun_ = light;
                return sun_;
            }
    }
    return nullptr;
}

void SceneCollector::collect(const World& world, SceneView& out) {
    ++frames_;
    out.settings = world.settings();
    out.cameras.clear();
    out.particles.clear();
    out.sun.reset();
    // Last frame's items are written over in place: a renderer that shows the same mesh and
    // materials as before (thousands of tyre marks) then costs no reference counting.
    std::size_t n = 0;
    auto next = [&]() -> DrawItem& {
        if (n < out.items.size()) return out.items[n++];
        ++n;
        return out.items.emplace_back();
    };
    for (const MeshRenderer* r : world.meshRenderers()) {
        if (!r->mesh || r->mesh->submeshes.empty()) continue;
        const GameObject& o = *r->gameObject();
        if (!shown(o)) continue;
        const Mat4 model = o.transform().worldMatrix();
        const int subs = static_cast<int>(r->mesh->submeshes.size());
        const int count = std::max<int>(subs, static_cast<int>(r->materials.size()));
        for (int i = 0; i < count; ++i) {
            DrawItem& item = next();
            item.mesh = r->mesh;
            item.submesh = std::min(i, subs - 1);
            if (i < static_cast<int>(r->materials.size())) item.material = r->materials[i];
            else item.material.reset();
            item.model = model;
            item.lightProbe = r->useLightProbes;
            item.overlay = i >= subs;
        }
    }
    out.items.resize(n);
    for (const Camera* cam : world.cameras()) {
        const GameObject& o = *cam->gameObject();
        if (!shown(o)) continue;
        CameraView v;
        v.position = o.transform().position();
        v.rotation = o.transform().rotation();
        v.fieldOfView = cam->fieldOfView;
        v.keepWidth = cam->keepWidth;
        v.nearClip = cam->nearClip;
        v.farClip = cam->farClip;
        v.viewport = cam->viewport;
        v.depth = cam->depth;
        v.mirror = cam->mirror;
        out.cameras.push_back(v);
    }
    if (const Light* light = findSun(world)) {
        SunLight s;
        s.direction = light->gameObject()->transform().rotation() * Vec3(0, 0, 1);
        s.color = light->color;
        s.intensity = light->intensity;
        out.sun = s;
    }
    for (const ParticleEmitter* e : world.particleEmitters()) {
        if (!shown(*e->gameObject())) continue;
        if (e->effect && !e->particles.empty()) out.particles.push_back({e, e->effect});
    }
    std::stable_sort(out.cameras.begin(), out.cameras.end(),
                     [](const CameraView& a, const CameraView& b) { return a.depth < b.depth; });
}

}  // namespace engine::gles3
