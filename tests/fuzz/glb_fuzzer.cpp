// glTF binaries: any bytes give either no model or a model whose every index points inside
// its own tables, so the scene can instantiate and draw it.
#include <cstddef>
#include <cstdint>

#include "engine/resources/mesh.h"
#include "engine/resources/model.h"
#include "engine/resources/resources.h"
#include "engine/scene/world.h"
#include "fuzz_support.h"

namespace {

// What the renderer and the scene rely on when they walk a model.
void checkModel(const engine::Model& m) {
    for (const auto& node : m.nodes) {
        fuzz::check(node.mesh >= -1 && node.mesh < static_cast<int>(m.meshes.size()), "a node names no mesh");
        for (int c : node.children)
            fuzz::check(c >= 0 && c < static_cast<int>(m.nodes.size()), "a node has a child outside the model");
    }
    for (int r : m.roots) fuzz::check(r >= 0 && r < static_cast<int>(m.nodes.size()), "a root outside the model");
    for (const auto& entry : m.meshes) {
        fuzz::check(entry.mesh != nullptr, "a mesh entry without a mesh");
        const engine::Mesh& mesh = *entry.mesh;
        fuzz::check(entry.materials.size() == mesh.submeshes.size(), "submeshes and materials differ in number");
        fuzz::check(mesh.normals.empty() || mesh.normals.size() == mesh.vertices.size(), "normals do not match vertices");
        fuzz::check(mesh.uv.empty() || mesh.uv.size() == mesh.vertices.size(), "texture coordinates do not match vertices");
        for (const auto& sub : mesh.submeshes) {
            fuzz::check(sub.size() % 3 == 0, "a submesh is not made of triangles");
            for (std::uint32_t i : sub) fuzz::check(i < mesh.vertices.size(), "an index outside the vertices");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto model = engine::decodeGlb(data, size, "fuzz/model");
    if (model) {
        checkModel(*model);
        engine::World world;
        engine::GameObject* root = world.instantiate(*model, engine::Vec3(0.0f), engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));
        fuzz::check(root != nullptr, "a decoded model did not instantiate");
        world.destroy(root);
        world.endOfFrame();
    }
    fuzz::resetLog();
    return 0;
}
