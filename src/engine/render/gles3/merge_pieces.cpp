#include "engine/render/gles3/merge_pieces.h"

#include <algorithm>
#include <cmath>

#include "engine/render/gles3/frustum.h"

namespace engine::gles3::pieces {

namespace {
Vec3 at(const std::vector<MergedVertex>& v, std::uint32_t i) { return {v[i].px, v[i].py, v[i].pz}; }
}  // namespace

void split(MergeBatcher::Group& g, const std::vector<MergedVertex>& vertices, std::vector<std::uint32_t>& indices) {
    g.pieceMin.clear();
    g.pieceMax.clear();
    for (auto& r : g.ranges) r.pieceStart.clear();
    const Vec3 size = g.boundsMax - g.boundsMin;
    const int axis = size.x >= size.y && size.x >= size.z ? 0 : size.y >= size.z ? 1 : 2;
    if (!(size[axis] > kLongestUnsplit)) return;
    // Piece 0 holds the triangles longer than half a long piece; then the long pieces, then the
    // short ones, each holding the triangles whose centre lies in its stretch of the axis.
    const int longs = static_cast<int>(std::ceil(size[axis] / kLong));
    const int shorts = static_cast<int>(std::ceil(size[axis] / kShort));
    const int count = 1 + longs + shorts;
    auto pieceFor = [&](float lo, float hi, float centre) {
        const float along = centre - g.boundsMin[axis];
        if (hi - lo <= 0.5f * kShort) return 1 + longs + std::clamp(static_cast<int>(along / kShort), 0, shorts - 1);
        if (hi - lo <= 0.5f * kLong) return 1 + std::clamp(static_cast<int>(along / kLong), 0, longs - 1);
        return 0;
    };
    g.pieceMin.assign(count, Vec3(1e30f));
    g.pieceMax.assign(count, Vec3(-1e30f));
    std::vector<int> pieceOf;
    std::vector<std::uint32_t> sorted;
    for (auto& r : g.ranges) {
        const std::size_t triangles = static_cast<std::size_t>(r.count) / 3;
        pieceOf.resize(triangles);
        std::vector<GLsizei> sizes(count + 1, 0);
        for (std::size_t t = 0; t < triangles; ++t) {
            const std::uint32_t* tri = &indices[static_cast<std::size_t>(r.first) + 3 * t];
            const Vec3 a = at(vertices, tri[0]), b = at(vertices, tri[1]), c = at(vertices, tri[2]);
            const float lo = std::min({a[axis], b[axis], c[axis]}), hi = std::max({a[axis], b[axis], c[axis]});
            const int piece = pieceFor(lo, hi, (a[axis] + b[axis] + c[axis]) / 3.0f);
            pieceOf[t] = piece;
            ++sizes[piece + 1];
            g.pieceMin[piece] = glm::min(g.pieceMin[piece], glm::min(a, glm::min(b, c)));
            g.pieceMax[piece] = glm::max(g.pieceMax[piece], glm::max(a, glm::max(b, c)));
        }
        // Start of each piece, then the triangles moved there in their own order.
        r.pieceStart.assign(count + 1, r.first);
        for (int p = 0; p < count; ++p) r.pieceStart[p + 1] = r.pieceStart[p] + 3 * sizes[p + 1];
        std::vector<GLsizei> next(r.pieceStart.begin(), r.pieceStart.end() - 1);
        sorted.assign(indices.begin() + r.first, indices.begin() + r.first + r.count);
        for (std::size_t t = 0; t < triangles; ++t) {
            GLsizei& to = next[pieceOf[t]];
            std::copy_n(&sorted[3 * t], 3, &indices[static_cast<std::size_t>(to)]);
            to += 3;
        }
    }
    for (int p = 0; p < count; ++p)
        if (g.pieceMin[p].x > g.pieceMax[p].x) g.pieceMin[p] = g.pieceMax[p] = Vec3(0.0f);  // empty
}

void seen(const MergeBatcher::Group& g, const Frustum& frustum, std::vector<char>& out) {
    out.resize(g.pieceMin.size());
    for (std::size_t p = 0; p < out.size(); ++p) out[p] = frustum.sees(g.model, g.pieceMin[p], g.pieceMax[p]);
}

void forEachRun(const MergeBatcher::Range& range, const std::vector<char>& seen,
                const std::function<void(GLsizei, GLsizei)>& draw) {
    if (range.pieceStart.empty()) {
        draw(range.first, range.count);
        return;
    }
    const std::size_t count = range.pieceStart.size() - 1;
    for (std::size_t p = 0; p < count;) {
        if (!seen[p] || range.pieceStart[p + 1] == range.pieceStart[p]) {
            ++p;
            continue;
        }
        std::size_t end = p + 1;  // neighbouring pieces seen, or empty in this range
        while (end < count && (seen[end] || range.pieceStart[end + 1] == range.pieceStart[end])) ++end;
        draw(range.pieceStart[p], range.pieceStart[end] - range.pieceStart[p]);
        p = end;
    }
}

}  // namespace engine::gles3::pieces
