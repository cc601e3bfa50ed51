// The headless renderer: counts what a real renderer would draw. Frames only note the world;
// the count is made from the world's list of mesh renderers when someone asks for it.
#include <algorithm>

#include "engine/render/renderer.h"
#include "engine/resources/mesh.h"
#include "engine/scene/world.h"

namespace engine {

void NullRenderer::renderFrame(const World& world, const std::vector<GuiRecord>& /*gui*/, int, int) {
    world_ = &world;
    counted_ = false;
}

RenderStats NullRenderer::stats() const {
    if (counted_) return stats_;
    counted_ = true;
    RenderStats s;
    for (const MeshRenderer* mr : world_->meshRenderers()) {
        if (!mr->mesh || mr->mesh->submeshes.empty()) continue;
        const GameObject* o = mr->gameObject();
        if (o->destroyed() || !o->activeInHierarchy()) continue;
        ++s.objectsDrawn;
        // One draw per material; materials beyond the submeshes repaint the last submesh.
        const std::size_t subs = mr->mesh->submeshes.size();
        const std::size_t draws = std::max(subs, mr->materials.size());
        s.drawCalls += static_cast<int>(draws);
        for (std::size_t i = 0; i < draws; ++i)
            s.triangles += static_cast<int>(mr->mesh->submeshes[std::min(i, subs - 1)].size() / 3);
    }
    stats_ = s;
    return stats_;
}

}  // namespace engine
