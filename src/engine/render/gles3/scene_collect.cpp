#include <algorithm>

#include "engine/render/gles3/scene_view.h"
#include "engine/resources/mesh.h"

namespace engine::gles3 {

void collectScene(const World& world, SceneView& out) {
    out.settings = world.settings();
    out.cameras.clear();
    out.items.clear();
    out.particles.clear();
    out.sun.reset();
    for (const auto& object : world.objects()) {
        const GameObject& o = *object;
        if (o.destroyed() || !o.activeInHierarchy()) continue;
        bool haveMatrix = false;
        Mat4 model(1.0f);
        for (const auto& c : o.components()) {
            if (auto* r = dynamic_cast<const MeshRenderer*>(c.get())) {
                if (!r->mesh || r->mesh->submeshes.empty()) continue;
                if (!haveMatrix) model = o.transform().worldMatrix(), haveMatrix = true;
                const int subs = static_cast<int>(r->mesh->submeshes.size());
                const int count = std::max<int>(subs, static_cast<int>(r->materials.size()));
                for (int i = 0; i < count; ++i) {
                    DrawItem item;
                    item.mesh = r->mesh;
                    item.submesh = std::min(i, subs - 1);
                    if (i < static_cast<int>(r->materials.size())) item.material = r->materials[i];
                    item.model = model;
                    item.lightProbe = r->useLightProbes;
                    item.overlay = i >= subs;
                    out.items.push_back(std::move(item));
                }
            } else if (auto* cam = dynamic_cast<const Camera*>(c.get())) {
                CameraView v;
                v.position = o.transform().position();
                v.rotation = o.transform().rotation();
                v.fieldOfView = cam->fieldOfView;
                v.nearClip = cam->nearClip;
                v.farClip = cam->farClip;
                v.viewport = cam->viewport;
                v.depth = cam->depth;
                v.mirror = cam->mirror;
                out.cameras.push_back(v);
            } else if (auto* light = dynamic_cast<const Light*>(c.get())) {
                if (light->type == Light::Type::Directional && !out.sun) {
                    SunLight s;
                    s.direction = o.transform().rotation() * Vec3(0, 0, 1);
                    s.color = light->color;
                    s.intensity = light->intensity;
                    out.sun = s;
                }
            } else if (auto* e = dynamic_cast<const ParticleEmitter*>(c.get())) {
                if (e->effect && !e->particles.empty()) out.particles.push_back({e, e->effect});
            }
        }
    }
    std::stable_sort(out.cameras.begin(), out.cameras.end(),
                     [](const CameraView& a, const CameraView& b) { return a.depth < b.depth; });
}

}  // namespace engine::gles3
