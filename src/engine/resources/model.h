#pragma once
// A 3-D model from a glTF binary (.glb): a tree of named nodes, each with a local transform
// and optionally a mesh with its materials. Instantiating it (World::instantiate) makes one
// scene object per node, named after the node.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/transform.h"

namespace engine {

class Mesh;
class Material;

class Model {
public:
    struct Node {
        std::string name;
        Vec3 translation{0.0f};
        Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        Vec3 scale{1.0f};
        int mesh = -1;  // index into meshes
        std::vector<int> children;
    };
    struct MeshEntry {
        std::shared_ptr<Mesh> mesh;
        std::vector<std::shared_ptr<Material>> materials;  // one per submesh
    };
    std::string path;
    std::vector<Node> nodes;
    std::vector<int> roots;
    std::vector<MeshEntry> meshes;
};

}  // namespace engine
