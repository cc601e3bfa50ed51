/*
 * Replaces a mesh's index list, derives its normals and measures its bounds from the public
 * arrays. The two methods that modify the mesh bump `version`; code that writes the arrays
 * directly must bump it too.
 */
#include "engine/resources/mesh.h"

#include <algorithm>
#include <limits>

namespace engine {

void Mesh::setTriangles(std::vector<std::uint32_t> triangles) {
    submeshes.assign(1, std::move(triangles));
    ++version;
}

const std::vector<std::uint32_t>& Mesh::triangles() const {
    // Static, so the reference returned for a mesh with no submeshes outlives the call.
    static const std::vector<std::uint32_t> none;
    return submeshes.empty() ? none : submeshes.front();
}

void Mesh::recalculateNormals() {
    normals.assign(vertices.size(), Vec3(0.0f));
    const std::size_t n = vertices.size();
    for (const auto& tris : submeshes) {
        // One or two leftover indices are ignored: 7 indices make two triangles.
        for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
            const std::uint32_t a = tris[i], b = tris[i + 1], c = tris[i + 2];
            if (a >= n || b >= n || c >= n) continue;  // a bad index is skipped, never read
            // Area-weighted: the unnormalised cross product of the edges.
            const Vec3 face = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
            normals[a] += face;
            normals[b] += face;
            normals[c] += face;
        }
    }
    for (auto& v : normals) {
        const float len = glm::length(v);
        // An unused vertex sums to zero, and dividing by that would give NaN.
        v = len > 1e-20f ? v / len : Vec3(0.0f, 1.0f, 0.0f);
    }
    ++version;
}

Vec3 Mesh::boundsMin() const {
    if (vertices.empty()) return Vec3(0.0f);
    Vec3 m(std::numeric_limits<float>::max());
    for (const auto& v : vertices) m = glm::min(m, v);
    return m;
}

Vec3 Mesh::boundsMax() const {
    if (vertices.empty()) return Vec3(0.0f);
    // `lowest()`, not `min()`, which is the smallest positive float.
    Vec3 m(std::numeric_limits<float>::lowest());
    for (const auto& v : vertices) m = glm::max(m, v);
    return m;
}

}  // namespace engine
