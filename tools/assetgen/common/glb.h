#pragma once
// Writes a glTF 2.0 binary (.glb) through tinygltf: a node tree with names and transforms,
// meshes of primitives (one material each), materials with colour, optional embedded PNG
// texture, alpha blending, emission (drawn unlit by the engine) and reflectivity extras.
#include <cstdint>
#include <string>
#include <vector>

#include "common/mesh.h"
#include "common/raster.h"

namespace assetgen {

struct MaterialDef {
    std::string name;
    Color color{1, 1, 1, 1};
    const Image* texture = nullptr;  // embedded as PNG
    bool blend = false;
    bool unlit = false;      // emissive: lights, flames
    bool doubleSided = false;
    float glossiness = 0.3f;
    float reflectivity = 0.0f;
    float metallic = 0.0f;
};

class GlbWriter {
public:
    int material(const MaterialDef& m);
    // A mesh of one or more primitives; each pair is (geometry, material index).
    int mesh(const std::string& name, const std::vector<std::pair<const MeshBuilder*, int>>& primitives);
    // A node; `parent` -1 makes it a root of the scene.
    int node(const std::string& name, int parent = -1, int mesh = -1, vec3 t = vec3(0), quat r = quat(1, 0, 0, 0),
             vec3 s = vec3(1));
    bool write(const std::string& root, const std::string& relativePathWithoutExtension);

    struct NodeRec {
        std::string name;
        int parent, mesh;
        vec3 t;
        quat r;
        vec3 s;
    };
    struct Prim {
        MeshBuilder geo;
        int material;
    };
    struct MeshRec {
        std::string name;
        std::vector<Prim> prims;
    };

private:
    std::vector<MaterialDef> materials_;
    std::vector<MeshRec> meshes_;
    std::vector<NodeRec> nodes_;
};

}  // namespace assetgen
