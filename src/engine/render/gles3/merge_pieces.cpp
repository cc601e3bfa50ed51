#include "engine/render/gles3/merge_pieces.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/gles3/frustum.h"

namespace engine::gles3::pieces {

namespace {
Vec3 at(const std::vector<MergedVertex>& v, std::uint32_t i) { return {v[i].px, v[i].py, v[i].pz}; }

// Corners that may be made one: the same cell, the same surface values, the normal facing the
// same main direction (a box's faces keep their own corners).
struct CellKey {
    int x, y, z;
    float normal[3];  // the main direction's axis, +1 or -1
    float surface[8];  // colour, gloss, reflectivity, unlit, light probe
    bool operator==(const CellKey& o) const { return std::memcmp(this, &o, sizeof o) == 0; }
};
constexpr std::size_t kKeyWords = 14;
static_assert(sizeof(CellKey) == kKeyWords * sizeof(std::uint32_t));
std::size_t hashOf(const CellKey& k) {
    std::uint32_t bits[kKeyWords];
    std::memcpy(bits, &k, sizeof bits);
    std::size_t h = 0;
    for (std::uint32_t b : bits) h = h * 1000003u ^ b;
    return h ^ (h >> 17);
}

CellKey keyOf(const MergedVertex& v, float cell) {
    CellKey k{};
    k.x = static_cast<int>(std::floor(v.px / cell));
    k.y = static_cast<int>(std::floor(v.py / cell));
    k.z = static_cast<int>(std::floor(v.pz / cell));
    const float n[3] = {v.nx, v.ny, v.nz};
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (std::abs(n[a]) > std::abs(n[axis])) axis = a;
    k.normal[axis] = n[axis] < 0.0f ? -1.0f : 1.0f;
    const float surface[8] = {v.r, v.g, v.b, v.a, v.gloss, v.reflect, v.unlit, v.probe};
    std::memcpy(k.surface, surface, sizeof surface);
    return k;
}

// Joins the corners of one piece at a time, cell by cell. Its tables are kept from piece to
// piece and stamped with the pass that wrote them, so that rebuilding a long group (a start
// tree's lamp lit in the street's group) clears and allocates next to nothing.
class CellJoiner {
public:
    explicit CellJoiner(std::size_t vertices) : seen_(vertices, 0), corner_(vertices, 0) {}

    // The triangles [first, end) with each corner moved to the first corner met in its cell,
    // those left with no area dropped, appended to `out`.
    void coarsen(const std::vector<MergedVertex>& vertices, const std::vector<std::uint32_t>& indices, GLsizei first,
                 GLsizei end, float cell, std::vector<std::uint32_t>& out) {
        ++pass_;
        std::size_t size = 16;
        while (size < 2 * static_cast<std::size_t>(end - first)) size *= 2;
        if (slots_.size() < size) slots_.resize(size);
        const std::size_t mask = slots_.size() - 1;
        for (GLsizei i = first; i < end; i += 3) {
            std::uint32_t c[3];
            for (int k = 0; k < 3; ++k) {
                const std::uint32_t v = indices[static_cast<std::size_t>(i + k)];
                if (seen_[v] != pass_) {
                    seen_[v] = pass_;
                    corner_[v] = join(keyOf(vertices[v], cell), v, mask);
                }
                c[k] = corner_[v];
            }
            if (c[0] != c[1] && c[1] != c[2] && c[0] != c[2]) out.insert(out.end(), c, c + 3);
        }
    }

private:
    struct Slot {
        CellKey key;
        std::uint32_t corner = 0, pass = 0;
    };
    std::uint32_t join(const CellKey& key, std::uint32_t v, std::size_t mask) {
        for (std::size_t at = hashOf(key) & mask;; at = (at + 1) & mask) {
            Slot& s = slots_[at];
            if (s.pass != pass_) {
                s = {key, v, pass_};
                return v;
            }
            if (s.key == key) return s.corner;
        }
    }
    std::vector<std::uint32_t> seen_, corner_;  // per vertex: the pass that joined it, its corner
    std::vector<Slot> slots_;
    std::uint32_t pass_ = 0;
};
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
        std::vector<GLsizei>& start = r.pieceStart.emplace_back(count + 1, r.first);
        for (int p = 0; p < count; ++p) start[p + 1] = start[p] + 3 * sizes[p + 1];
        std::vector<GLsizei> next(start.begin(), start.end() - 1);
        sorted.assign(indices.begin() + r.first, indices.begin() + r.first + r.count);
        for (std::size_t t = 0; t < triangles; ++t) {
            GLsizei& to = next[pieceOf[t]];
            std::copy_n(&sorted[3 * t], 3, &indices[static_cast<std::size_t>(to)]);
            to += 3;
        }
    }
    for (int p = 0; p < count; ++p)
        if (g.pieceMin[p].x > g.pieceMax[p].x) g.pieceMin[p] = g.pieceMax[p] = Vec3(0.0f);  // empty
    // The coarser lists of the plain-coloured ranges, after everything else in the buffer.
    CellJoiner joiner(vertices.size());
    for (auto& r : g.ranges) {
        if (r.texture) continue;
        for (float cell : kCells) {
            std::vector<GLsizei> start(count + 1, 0);
            for (int p = 0; p < count; ++p) {
                start[p] = static_cast<GLsizei>(indices.size());
                joiner.coarsen(vertices, indices, r.pieceStart[0][p], r.pieceStart[0][p + 1], cell, indices);
            }
            start[count] = static_cast<GLsizei>(indices.size());
            r.pieceStart.push_back(std::move(start));
        }
    }
}

void choose(const MergeBatcher::Group& g, const Eye& eye, std::vector<signed char>& out) {
    out.assign(std::max<std::size_t>(1, g.pieceMin.size()), 0);
    // Cells are in the group's frame: a metre there is up to this many in the world.
    const float scale = std::max({glm::length(Vec3(g.model[0])), glm::length(Vec3(g.model[1])), glm::length(Vec3(g.model[2]))});
    for (std::size_t p = 0; p < g.pieceMin.size(); ++p) {
        if (!eye.frustum->sees(g.model, g.pieceMin[p], g.pieceMax[p])) {
            out[p] = -1;
            continue;
        }
        Vec3 lo = g.pieceMin[p], hi = g.pieceMax[p];
        Frustum::toWorld(g.model, lo, hi);
        const BoxSight s = sightOf(lo, hi, eye.position, eye.forward);
        if (s.nearest <= 0.0f) continue;
        // A corner moves at most a cell's diagonal; the fog leaves exp(-(density d)^2) of the
        // difference at distance d, and the piece is nowhere nearer than its nearest depth.
        const float d = eye.fogDensity * s.nearest;
        const float fog = std::exp(-d * d);
        const float pixelsPerMetre = scale * eye.focalPixels * (1.0f + s.widest) / s.nearest;
        for (int level = kLevels - 1; level > 0; --level)
            if (kCells[level - 1] * 1.7320508f * pixelsPerMetre * fog <= eye.visiblePixels) {
                out[p] = static_cast<signed char>(level);
                break;
            }
    }
}

void forEachRun(const MergeBatcher::Range& range, const std::vector<signed char>& level,
                const std::function<void(GLsizei, GLsizei)>& draw) {
    if (range.pieceStart.empty()) {
        draw(range.first, range.count);
        return;
    }
    const int levels = static_cast<int>(range.pieceStart.size());
    const std::vector<GLsizei>& full = range.pieceStart[0];
    const std::size_t count = full.size() - 1;
    auto empty = [&](std::size_t p) { return full[p + 1] == full[p]; };  // then at every level
    for (std::size_t p = 0; p < count;) {
        if (level[p] < 0 || empty(p)) {
            ++p;
            continue;
        }
        const int l = std::min<int>(level[p], levels - 1);
        std::size_t end = p + 1;  // neighbouring pieces drawn from the same list, or empty
        while (end < count && (empty(end) || (level[end] >= 0 && std::min<int>(level[end], levels - 1) == l))) ++end;
        const std::vector<GLsizei>& start = range.pieceStart[static_cast<std::size_t>(l)];
        if (start[end] > start[p]) draw(start[p], start[end] - start[p]);
        p = end;
    }
}

}  // namespace engine::gles3::pieces
