/*
 * Builds box, plane, cylinder and sphere meshes from a size, with positions, normals, texture
 * coordinates and indices ready for use. Each maker creates its single submesh first, because both
 * addQuad and the index loops write into it. Vertices are then appended to the parallel arrays in
 * step, one position, normal and UV each, and triangles refer to them by index. Triangles wind
 * counter-clockwise seen from outside, so a new face must keep that order.
 */
#include "engine/resources/mesh_shapes.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr float kPi = 3.14159265358979f;

// Gives the face four vertices of its own, so neighbouring faces share no normals and the edges
// stay sharp. `m.submeshes[0]` must already exist.
void addQuad(Mesh& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 normal) {
    // Taken before the corners are added: for a box's second face it is 4, giving triangles 4, 5,
    // 6 and 4, 6, 7.
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    for (Vec3 v : {a, b, c, d}) {
        m.vertices.push_back(v);
        m.normals.push_back(normal);
    }
    m.uv.insert(m.uv.end(), {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)});
    auto& t = m.submeshes[0];
    t.insert(t.end(), {base, base + 1, base + 2, base, base + 2, base + 3});  // a, b, c, d counter-clockwise
}
}  // namespace

std::shared_ptr<Mesh> makeBoxMesh(Vec3 size) {
    auto m = std::make_shared<Mesh>();
    m->submeshes.resize(1);
    const Vec3 h = size * 0.5f;
    // Each face counter-clockwise seen from outside.
    addQuad(*m, {-h.x, -h.y, h.z}, {h.x, -h.y, h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z}, {0, 0, 1});
    addQuad(*m, {h.x, -h.y, -h.z}, {-h.x, -h.y, -h.z}, {-h.x, h.y, -h.z}, {h.x, h.y, -h.z}, {0, 0, -1});
    addQuad(*m, {h.x, -h.y, h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, h.y, h.z}, {1, 0, 0});
    addQuad(*m, {-h.x, -h.y, -h.z}, {-h.x, -h.y, h.z}, {-h.x, h.y, h.z}, {-h.x, h.y, -h.z}, {-1, 0, 0});
    addQuad(*m, {-h.x, h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z}, {0, 1, 0});
    addQuad(*m, {-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z}, {-h.x, -h.y, h.z}, {0, -1, 0});
    return m;
}

std::shared_ptr<Mesh> makePlaneMesh(Vec3 size) {
    auto m = std::make_shared<Mesh>();
    m->submeshes.resize(1);
    // `size.y` plays no part, as the plane has no thickness.
    const float hx = size.x * 0.5f, hz = size.z * 0.5f;
    addQuad(*m, {-hx, 0, hz}, {hx, 0, hz}, {hx, 0, -hz}, {-hx, 0, -hz}, {0, 1, 0});
    return m;
}

std::shared_ptr<Mesh> makeCylinderMesh(Vec3 size, int segments) {
    auto m = std::make_shared<Mesh>();
    m->submeshes.resize(1);
    auto& t = m->submeshes[0];
    const float rx = size.x * 0.5f, rz = size.z * 0.5f, hy = size.y * 0.5f;
    // Side: a ring of vertex pairs.
    for (int i = 0; i <= segments; ++i) {
        // The loop includes `i == segments`, so the seam is stored twice: the same position needs
        // u = 0 on one side and u = 1 on the other. 24 segments give 25 pairs. `segments` must be
        // at least 1.
        const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
        const float c = std::cos(a), s = std::sin(a);
        m->vertices.push_back({rx * c, -hy, rz * s});
        m->vertices.push_back({rx * c, hy, rz * s});
        // Dividing by the radii gives the true normal of an ellipse: with rx = 2 and rz = 1 at 45
        // degrees it is about (0.45, 0, 0.89), leaning to the flatter side. The lower limit avoids
        // dividing by zero for a zero size.
        const Vec3 n = glm::normalize(Vec3(c / std::max(rx, 1e-6f), 0.0f, s / std::max(rz, 1e-6f)));
        m->normals.push_back(n);
        m->normals.push_back(n);
        const float u = static_cast<float>(i) / static_cast<float>(segments);
        m->uv.push_back({u, 0});
        m->uv.push_back({u, 1});
    }
    for (int i = 0; i < segments; ++i) {
        // Pair i is vertex 2i at the bottom and 2i + 1 at the top.
        const auto b = static_cast<std::uint32_t>(i * 2);
        t.insert(t.end(), {b, b + 1, b + 2, b + 2, b + 1, b + 3});
    }
    // Caps.
    for (int cap = 0; cap < 2; ++cap) {
        const float y = cap ? hy : -hy;
        const Vec3 n(0.0f, cap ? 1.0f : -1.0f, 0.0f);
        // The caps repeat the rim because their normals and UVs differ from the side's. The rim
        // starts at `centre + 1`.
        const auto centre = static_cast<std::uint32_t>(m->vertices.size());
        m->vertices.push_back({0, y, 0});
        m->normals.push_back(n);
        m->uv.push_back({0.5f, 0.5f});
        for (int i = 0; i <= segments; ++i) {
            const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
            m->vertices.push_back({rx * std::cos(a), y, rz * std::sin(a)});
            m->normals.push_back(n);
            m->uv.push_back({0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
        }
        for (int i = 0; i < segments; ++i) {
            const auto a = centre + 1 + static_cast<std::uint32_t>(i);
            // The angle runs from +x towards +z, which is clockwise seen from above, so the top
            // cap swaps its last two indices.
            if (cap) t.insert(t.end(), {centre, a + 1, a});
            else t.insert(t.end(), {centre, a, a + 1});
        }
    }
    return m;
}

std::shared_ptr<Mesh> makeSphereMesh(Vec3 size, int rings, int segments) {
    auto m = std::make_shared<Mesh>();
    m->submeshes.resize(1);
    const Vec3 r = size * 0.5f;
    for (int i = 0; i <= rings; ++i) {
        const float v = static_cast<float>(i) / static_cast<float>(rings);
        // Rows run from the +y pole (0) to the -y pole (pi).
        const float phi = kPi * v;
        for (int j = 0; j <= segments; ++j) {
            const float u = static_cast<float>(j) / static_cast<float>(segments);
            const float theta = 2.0f * kPi * u;
            const Vec3 unit(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
            m->vertices.push_back(unit * r);
            m->normals.push_back(unit);
            m->uv.push_back({u, 1.0f - v});
        }
    }
    auto& t = m->submeshes[0];
    // One more than `segments` because of the doubled seam: with 24 segments the second row starts
    // at vertex 25.
    const auto row = static_cast<std::uint32_t>(segments + 1);
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            const auto a = static_cast<std::uint32_t>(i) * row + static_cast<std::uint32_t>(j);
            // In the first and last rows one triangle of each pair collapses at the pole, which
            // draws nothing visible.
            t.insert(t.end(), {a, a + 1, a + row, a + 1, a + row + 1, a + row});
        }
    return m;
}

}  // namespace engine
