#pragma once
// Triangle mesh: positions, normals, texture coordinates and one index list per submesh.
// Run-time meshes (tyre marks) are built by game code and can recompute their normals.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/scene/transform.h"

namespace engine {

class Mesh {
public:
    std::vector<Vec3> vertices;
    std::vector<Vec3> normals;
    std::vector<Vec2> uv;
    std::vector<Vec4> colors;  // optional per-vertex colours
    std::vector<std::vector<std::uint32_t>> submeshes;  // triangles, three indices each
    unsigned version = 1;  // bumped on change so the renderer re-uploads
    // A coarser copy with the same submeshes and materials, drawn at low detail (a model's
    // mesh named after this one with ".lod"); empty when there is none.
    std::shared_ptr<Mesh> coarser;

    // Single-submesh convenience for run-time meshes.
    void setTriangles(std::vector<std::uint32_t> triangles);
    const std::vector<std::uint32_t>& triangles() const;
    void recalculateNormals();
    // Bounds in the mesh's own frame.
    Vec3 boundsMin() const;
    Vec3 boundsMax() const;
};

}  // namespace engine
