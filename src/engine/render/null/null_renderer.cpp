// The headless renderer: counts what a real renderer would draw in this frame.
#include <algorithm>

#include "engine/render/renderer.h"
#include "engine/resources/mesh.h"
#include "engine/scene/world.h"

namespace engine {

void NullRenderer::renderFrame(const World& world, const std::vector<GuiRecord>& /*gui*/, int, int) {
    RenderStats s;
    for (const auto& o : world.objects()) {
        if (o->destroyed() || !o->activeInHierarchy()) continue;
        const MeshRenderer* mr = nullptr;
        for (const auto& c : o->components())
            if ((mr = c->asMeshRenderer())) break;
        if (!mr || !mr->mesh || mr->mesh->submeshes.empty()) continue;
        ++s.objectsDrawn;
        // One draw per material; materials beyond the submeshes repaint the last submesh.
        const std::size_t subs = mr->mesh->submeshes.size();
        const std::size_t draws = std::max(subs, mr->materials.size());
        for (std::size_t i = 0; i < draws; ++i) {
            ++s.drawCalls;
            s.triangles += static_cast<int>(mr->mesh->submeshes[std::min(i, subs - 1)].size() / 3);
        }
    }
    stats_ = s;
}

}  // namespace engine
