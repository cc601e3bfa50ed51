/*
 * Cuts a body mesh down to the triangles a decal picture can show on, and caches the result.
 * cover() looks for an entry with the same mesh, submesh, picture, tiling and versions; on a miss,
 * grid() turns the picture's alpha into a coarse map of painted cells and build() keeps the
 * triangles whose texture-coordinate box touches one. Both caches are keyed by raw address but
 * hold weak pointers, so they keep no source mesh or picture alive and can tell when an address
 * has been reused. sweep() drops what has died.
 */
#include "engine/render/gles3/decal_cover.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/resources/mesh.h"
#include "engine/resources/resources.h"
#include "engine/resources/texture.h"

namespace engine::gles3 {

namespace {
constexpr int kWiden = 2;  // cells: bilinear filtering and the mipmap pictures up to 1/32 size

// Summed counts of painted cells, for any rectangle of cells at once.
struct Sums {
    // Entry (y + 1, x + 1) counts the painted cells in rows 0..y and columns 0..x. Row 0 and
    // column 0 stay zero, so any() needs no special case at the grid's edge.
    std::vector<int> s;  // (kGrid + 1)^2
    explicit Sums(const std::vector<char>& painted) : s((DecalCover::kGrid + 1) * (DecalCover::kGrid + 1), 0) {
        constexpr int n = DecalCover::kGrid;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                s[(y + 1) * (n + 1) + x + 1] =
                    painted[y * n + x] + s[y * (n + 1) + x + 1] + s[(y + 1) * (n + 1) + x] - s[y * (n + 1) + x];
    }
    // Cells x0..x1, y0..y1 inclusive, inside the grid.
    bool any(int x0, int y0, int x1, int y1) const {
        constexpr int n = DecalCover::kGrid;
        return s[(y1 + 1) * (n + 1) + x1 + 1] - s[y0 * (n + 1) + x1 + 1] - s[(y1 + 1) * (n + 1) + x0] + s[y0 * (n + 1) + x0] > 0;
    }
};

// The grid cells a texture-coordinate span [a, b] touches, as one or two inclusive ranges
// (two where a repeating picture wraps).
int cellRanges(float a, float b, bool repeat, int out[2][2]) {
    constexpr int n = DecalCover::kGrid;
    if (!repeat) {
        out[0][0] = std::clamp(static_cast<int>(std::floor(a * n)), 0, n - 1);
        out[0][1] = std::clamp(static_cast<int>(std::floor(b * n)), 0, n - 1);
        return 1;
    }
    // A span of a whole picture or more touches every cell. Non-finite coordinates are handled the
    // same way, because converting them to int would be undefined.
    if (b - a >= 1.0f || !std::isfinite(a) || !std::isfinite(b)) {
        out[0][0] = 0, out[0][1] = n - 1;
        return 1;
    }
    // Shifts the span so that it starts in the first copy of the picture. Example: 0.9 to 1.2
    // gives c0 = 57 and c1 = 76, which is past the last cell, 63, so the ranges are 57..63 and
    // 0..12.
    const float shift = std::floor(a);
    const int c0 = std::clamp(static_cast<int>(std::floor((a - shift) * n)), 0, n - 1);
    const int c1 = static_cast<int>(std::floor((b - shift) * n));
    if (c1 < n) {
        out[0][0] = c0, out[0][1] = std::max(c0, c1);
        return 1;
    }
    out[0][0] = c0, out[0][1] = n - 1;
    out[1][0] = 0, out[1][1] = std::min(n - 1, c1 - n);
    return 2;
}
}  // namespace

const DecalCover::Grid* DecalCover::grid(const std::shared_ptr<Texture>& picture) {
    auto found = grids_.find(picture.get());
    // A new texture may sit at the address of a freed one; comparing the locked pointer tells them
    // apart. A failed read is remembered too, and not repeated while the version stays the same.
    if (found != grids_.end() && found->second.source.lock() == picture && found->second.version == picture->version)
        return found->second.judged ? &found->second : nullptr;
    Grid& g = grids_[picture.get()];
    g.source = picture;
    g.version = picture->version;
    g.judged = true;
    // The renderer frees a loaded picture's pixels after uploading it: read them again.
    const Texture* source = picture.get();
    Texture reread;
    if (!picture->hasPixels()) {
        reread.path = picture->path;
        reread.width = picture->width;
        reread.height = picture->height;
        if (!picture->reloadable || !Resources::reloadPixels(reread)) {
            g.judged = false;
            return nullptr;
        }
        source = &reread;
    }
    constexpr int n = kGrid;
    std::vector<char> raw(n * n, 0);
    const int w = source->width, h = source->height;
    for (int y = 0; y < h; ++y) {
        const int cy = y * n / h;
        const std::uint8_t* row = &source->pixels[static_cast<std::size_t>(y) * w * 4];
        // One texel with any alpha at all marks its whole cell. In a picture 1024 wide a cell
        // spans 16 texels, and x = 1023 falls in cell 63.
        for (int x = 0; x < w; ++x)
            if (row[x * 4 + 3] != 0) raw[cy * n + x * n / w] = 1;
    }
    g.painted.assign(n * n, 0);
    g.any = false;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Reads raw and writes g.painted, so cells marked by the widening do not spread
            // further themselves.
            if (!raw[y * n + x]) continue;
            g.any = true;
            for (int dy = -kWiden; dy <= kWiden; ++dy)
                for (int dx = -kWiden; dx <= kWiden; ++dx) {
                    // Widened across the picture's edges too: a repeating picture wraps there.
                    const int xx = (x + dx + n) % n, yy = (y + dy + n) % n;
                    g.painted[yy * n + xx] = 1;
                }
        }
    return &g;
}

std::shared_ptr<Mesh> DecalCover::cover(const std::shared_ptr<Mesh>& mesh, int submesh,
                                        const std::shared_ptr<Texture>& picture, Vec2 tiling) {
    if (!mesh || submesh < 0 || submesh >= static_cast<int>(mesh->submeshes.size())) return mesh;
    // build() reads uv by vertex index, so the two counts must agree.
    if (!picture || picture->width <= 0 || picture->height <= 0 || mesh->uv.size() != mesh->vertices.size())
        return mesh;
    auto& list = entries_[mesh.get()];
    for (Entry& e : list) {
        if (e.submesh != submesh || e.picture.lock() != picture || e.tiling != tiling) continue;
        if (e.source.lock() == mesh && e.version == mesh->version && e.pictureVersion == picture->version)
            return e.covered;
        e.source.reset();  // stale: made again below
    }
    // Removes the entry reset above, and any left by a dead mesh at this address, before the new
    // one is added.
    list.erase(std::remove_if(list.begin(), list.end(), [](const Entry& e) { return e.source.expired(); }), list.end());
    const Grid* g = grid(picture);
    if (!g) return mesh;  // cannot be judged: the whole body
    Entry e;
    e.source = mesh;
    e.version = mesh->version;
    e.picture = picture;
    e.pictureVersion = picture->version;
    e.submesh = submesh;
    e.tiling = tiling;
    // A wholly clear picture is stored as a null result, so the next call finds the entry and
    // returns null without building again.
    e.covered = g->any ? build(*mesh, submesh, *g, picture->repeat, tiling) : nullptr;
    ++builds_;
    list.push_back(e);
    return list.back().covered;
}

std::shared_ptr<Mesh> DecalCover::build(const Mesh& mesh, int submesh, const Grid& g, bool repeat, Vec2 tiling) {
    const Sums sums(g.painted);
    const auto& tri = mesh.submeshes[submesh];
    const std::size_t n = mesh.vertices.size();
    auto out = std::make_shared<Mesh>();
    // remap holds each body vertex's new index, UINT32_MAX until it is copied, so triangles that
    // shared a vertex still share it.
    std::vector<std::uint32_t> remap(n, UINT32_MAX), indices;
    const bool normals = mesh.normals.size() == n, colors = mesh.colors.size() == n;
    for (std::size_t t = 0; t + 2 < tri.size(); t += 3) {
        const std::uint32_t i[3] = {tri[t], tri[t + 1], tri[t + 2]};
        if (i[0] >= n || i[1] >= n || i[2] >= n) continue;
        // The box is taken after tiling, so a negative tiling still gives lo below hi. It may
        // touch painted cells the triangle itself misses; that costs a needless triangle but loses
        // no paint.
        Vec2 lo(1e30f), hi(-1e30f);
        for (std::uint32_t k : i) {
            const Vec2 uv = mesh.uv[k] * tiling;
            lo = glm::min(lo, uv);
            hi = glm::max(hi, uv);
        }
        int us[2][2], vs[2][2];
        // A span that wraps in both directions gives 2 x 2 rectangles to test.
        const int nu = cellRanges(lo.x, hi.x, repeat, us), nv = cellRanges(lo.y, hi.y, repeat, vs);
        bool painted = false;
        for (int a = 0; a < nu && !painted; ++a)
            for (int b = 0; b < nv && !painted; ++b) painted = sums.any(us[a][0], vs[b][0], us[a][1], vs[b][1]);
        if (!painted) continue;
        for (std::uint32_t k : i) {
            if (remap[k] == UINT32_MAX) {
                remap[k] = static_cast<std::uint32_t>(out->vertices.size());
                out->vertices.push_back(mesh.vertices[k]);
                // The coordinates are copied without the tiling, which must still be applied when
                // the result is drawn.
                out->uv.push_back(mesh.uv[k]);
                if (normals) out->normals.push_back(mesh.normals[k]);
                if (colors) out->colors.push_back(mesh.colors[k]);
            }
            indices.push_back(remap[k]);
        }
    }
    if (indices.empty()) return nullptr;
    out->submeshes.push_back(std::move(indices));
    return out;
}

// Lists left empty go too, including one that cover() created but did not fill because the picture
// could not be judged.
void DecalCover::sweep() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        auto& list = it->second;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [](const Entry& e) { return e.source.expired() || e.picture.expired(); }),
                   list.end());
        it = list.empty() ? entries_.erase(it) : std::next(it);
    }
    for (auto it = grids_.begin(); it != grids_.end();) it = it->second.source.expired() ? grids_.erase(it) : std::next(it);
}

}  // namespace engine::gles3
