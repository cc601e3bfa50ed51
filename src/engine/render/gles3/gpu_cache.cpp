/*
 * Makes GL objects from meshes and textures when they are first asked for, and gives the same ones
 * back until the source's version changes. Entries are keyed by the source's address and hold a
 * weak pointer beside it, which tells a new object from a freed one at the same address. After a
 * frame releasePixels() frees the pixels of uploaded textures that can be read again, and
 * flatTexture() reloads them when a new version or a finer level is needed. sweep() deletes what
 * belongs to vanished sources. Apart from forgetAll(), the work on GL objects needs the context
 * current.
 */
#include "engine/render/gles3/gpu_cache.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/resources/mesh.h"
#include "engine/resources/resources.h"
#include "engine/resources/texture.h"

namespace engine::gles3 {

// The caller must have the vertex array and the vertex buffer bound: each glVertexAttribPointer
// call records the buffer bound at that moment. Attribute 3 is left for the colours, which
// upload() takes from a buffer of their own.
void bindVertexLayout() {
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, px)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, nx)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
}

GpuCache::~GpuCache() { destroyAll(); }

namespace {
// Levels of a full mipmap chain, down to 1x1.
int chainLevels(int w, int h) {
    // An 8x3 picture goes 8x3, 4x1, 2x1, 1x1, which makes 4 levels.
    int levels = 1;
    for (; w > 1 || h > 1; w = std::max(1, w / 2), h = std::max(1, h / 2)) ++levels;
    return levels;
}
}  // namespace

// The smaller pictures are averaged here, 2x2 texels into one (the edge texel repeated where a
// side is odd): the software rasteriser's glGenerateMipmap compiles blit shaders at start-up.
std::size_t uploadWithMipmaps(int width, int height, const std::uint8_t* pixels, int skip) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::size_t bytes = 0;
    auto put = [&](int level, int w, int h, const std::uint8_t* data) {
        // Skipped levels are still computed, since the coarser ones are averaged from them, but GL
        // never gets them. With skip 2 a 1024x512 picture has its 256x128 level as GL level 0.
        if (level < skip) return;
        glTexImage2D(GL_TEXTURE_2D, level - skip, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
        bytes += static_cast<std::size_t>(w) * h * 4;
    };
    put(0, width, height, pixels);
    std::vector<std::uint8_t> a, b;
    const std::uint8_t* src = pixels;
    int w = width, h = height;
    for (int level = 1; w > 1 || h > 1; ++level) {
        const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
        b.resize(static_cast<std::size_t>(nw) * nh * 4);
        for (int y = 0; y < nh; ++y) {
            // The clamp matters once a side has shrunk to 1: both source rows are then row 0, and
            // the average runs along the other side only.
            const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
            const std::uint8_t* r0 = src + static_cast<std::size_t>(y0) * w * 4;
            const std::uint8_t* r1 = src + static_cast<std::size_t>(y1) * w * 4;
            std::uint8_t* out = &b[static_cast<std::size_t>(y) * nw * 4];
            for (int x = 0; x < nw; ++x) {
                const int x0 = std::min(2 * x, w - 1) * 4, x1 = std::min(2 * x + 1, w - 1) * 4;
                // Adding 2 before dividing by 4 rounds to nearest: a sum of 10 gives 3, where
                // plain division would give 2.
                for (int c = 0; c < 4; ++c)
                    out[x * 4 + c] = static_cast<std::uint8_t>((r0[x0 + c] + r0[x1 + c] + r1[x0 + c] + r1[x1 + c] + 2) / 4);
            }
        }
        put(level, nw, nh, b.data());
        // The level just made becomes the source of the next one and the older buffer is reused
        // for output. src must be set after the swap; the caller's pixels are only read.
        a.swap(b);
        src = a.data();
        w = nw;
        h = nh;
    }
    return bytes;
}

// Resetting the whole struct zeroes the names, so a second release does nothing and the next
// upload() generates new ones.
void GpuCache::release(GpuMesh& g) {
    if (g.vao) glDeleteVertexArrays(1, &g.vao);
    GLuint buffers[3] = {g.vbo, g.colorVbo, g.ibo};
    for (GLuint b : buffers)
        if (b) glDeleteBuffers(1, &b);
    g = GpuMesh{};
}

// Fills the GL buffers from the mesh, reusing the names g already has. Normals or texture
// coordinates whose count differs from the vertex count are treated as absent: normals then point
// along +y and coordinates are 0.
void GpuCache::upload(const Mesh& m, GpuMesh& g) {
    const std::size_t n = m.vertices.size();
    std::vector<Vertex> verts(n);
    const bool hasNormals = m.normals.size() == n;
    const bool hasUv = m.uv.size() == n;
    for (std::size_t i = 0; i < n; ++i) {
        const auto& p = m.vertices[i];
        Vertex& v = verts[i];
        v.px = p.x, v.py = p.y, v.pz = p.z;
        if (hasNormals) v.nx = m.normals[i].x, v.ny = m.normals[i].y, v.nz = m.normals[i].z;
        else v.nx = 0, v.ny = 1, v.nz = 0;
        if (hasUv) v.u = m.uv[i].x, v.v = m.uv[i].y;
        else v.u = v.v = 0;
    }
    for (int k = 0; k < 3; ++k) {
        // The bounds start at a real vertex, not at zero, or a mesh far from its origin would get
        // a box stretched to include the origin.
        g.boundsMin[k] = n ? m.vertices[0][k] : 0.0f;
        g.boundsMax[k] = g.boundsMin[k];
    }
    for (const auto& p : m.vertices)
        for (int k = 0; k < 3; ++k) {
            g.boundsMin[k] = std::min(g.boundsMin[k], p[k]);
            g.boundsMax[k] = std::max(g.boundsMax[k], p[k]);
        }
    std::vector<std::uint32_t> indices;
    g.submeshes.clear();
    for (const auto& sub : m.submeshes) {
        // All submeshes share one index buffer, and first counts indices, not bytes. Indices past
        // the last vertex are left out, and a remainder of one or two is cut: 8 indices keep 6. A
        // submesh left empty still gets a range with count 0, so range numbers match the mesh's
        // submesh numbers.
        GpuMesh::Range r;
        r.first = static_cast<GLsizei>(indices.size());
        for (std::uint32_t i : sub)
            if (i < n) indices.push_back(i);
        // Keep whole triangles only (a stray index would shift every later one).
        while ((indices.size() - r.first) % 3) indices.pop_back();
        r.count = static_cast<GLsizei>(indices.size()) - r.first;
        g.submeshes.push_back(r);
    }
    if (!g.vao) glGenVertexArrays(1, &g.vao);
    if (!g.vbo) glGenBuffers(1, &g.vbo);
    if (!g.ibo) glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(Vertex)), verts.data(), GL_STATIC_DRAW);
    bindVertexLayout();
    // Colours count only when there is one for each vertex, four floats apiece and tightly packed.
    g.hasColors = m.colors.size() == n && n > 0;
    if (g.hasColors) {
        if (!g.colorVbo) glGenBuffers(1, &g.colorVbo);
        glBindBuffer(GL_ARRAY_BUFFER, g.colorVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(n * sizeof(float) * 4), m.colors.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
    } else {
        // The vertex array is reused between versions, so an earlier version's colours could still
        // be switched on here.
        glDisableVertexAttribArray(3);
    }
    // The element buffer binding is stored in the vertex array, so this must happen while g.vao is
    // bound. Unbinding the array at the end keeps later index buffer binds from changing this
    // mesh.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
}

const GpuMesh* GpuCache::mesh(const std::shared_ptr<Mesh>& mesh) {
    if (!mesh || mesh->vertices.empty()) return nullptr;
    // A mesh not seen before gets an empty entry whose source locks to null, so it takes the same
    // path as a reused address.
    MeshEntry& e = meshes_[mesh.get()];
    if (e.source.lock() != mesh) {  // a new mesh at a freed one's address
        release(e.gpu);
        e.source = mesh;
        // Any version other than the mesh's own forces the upload below.
        e.version = mesh->version - 1;
    }
    if (e.version != mesh->version || !e.gpu.vao) {
        upload(*mesh, e.gpu);
        e.version = mesh->version;
        ++uploads_;
    }
    return &e.gpu;
}

// Always asks for the full chain; the shrink of 0 is not used.
GLuint GpuCache::texture(const std::shared_ptr<Texture>& tex) { return flatTexture(tex, 0.0f, true); }

GLuint GpuCache::flatTexture(const std::shared_ptr<Texture>& tex, float shrink) { return flatTexture(tex, shrink, false); }

// Gives how many of the finest levels can be left out for a picture drawn shrink times smaller. A
// shrink of 4 has lod 1.98 after the margin and gives level 2; 2.85 is just past lod 1.5, but the
// margin brings it below and level 1 is kept. NaN, infinity and values up to 1 give 0.
int GpuCache::levelFor(float shrink) {
    // Nearest-level sampling picks level ceil(lod + 1/2) - 1 above a lod of 1/2, level 0
    // below; the margin keeps the finer level where a rounding could go either way.
    if (!(shrink > 1.0f) || !std::isfinite(shrink)) return 0;
    const float lod = std::log2(shrink) - 0.02f;
    return lod <= 0.5f ? 0 : std::max(0, static_cast<int>(std::ceil(lod + 0.5f)) - 1);
}

// Returns a texture name, or 0 when there is nothing to draw with. The texture gets bound only if
// an upload happens, so callers must bind it themselves.
GLuint GpuCache::flatTexture(const std::shared_ptr<Texture>& tex, float shrink, bool wholeChain) {
    if (!tex || tex->width <= 0 || tex->height <= 0) return 0;
    // At least the 1x1 level stays: a 64x64 picture has 7 levels, so skip is at most 6.
    const int skip = wholeChain ? 0 : std::min(levelFor(shrink), chainLevels(tex->width, tex->height) - 1);
    auto found = textures_.find(tex.get());
    // A copy with finer levels than needed will do, a coarser one will not: one that lacks 2
    // levels serves a skip of 3, but a skip of 0 uploads again.
    if (found != textures_.end() && found->second.source.lock() == tex && found->second.name &&
        found->second.version == tex->version && found->second.skipped <= skip)
        return found->second.name;  // the usual case: uploaded, whether or not our pixels are kept
    if (!tex->hasPixels()) {
        // Freed after an earlier upload (or never there): read again from the file, once.
        if (found != textures_.end() && found->second.source.lock() == tex && found->second.failedVersion == tex->version)
            return found->second.version == tex->version ? found->second.name : 0;  // a coarser copy or nothing
        if (!tex->reloadable || !Resources::reloadPixels(*tex)) {
            TextureEntry& e = textures_[tex.get()];
            if (e.source.lock() != tex) {
                if (e.name) glDeleteTextures(1, &e.name);
                e = TextureEntry{};
                e.source = tex;
            }
            // Remembering the version that failed stops the file from being tried on every call; a
            // new version gets a new try.
            e.failedVersion = tex->version;
            return e.version == tex->version ? e.name : 0;
        }
    }
    return upload(tex, skip);
}

namespace {
// Records, for each row, the first and last column with any alpha, and for each ring around the
// centre the greatest alpha at that ring or farther out. A fully transparent row keeps first =
// width and last = -1, an empty span.
PictureOutline outlineOf(const Texture& t) {
    PictureOutline o;
    o.first.assign(static_cast<std::size_t>(t.height), static_cast<std::int16_t>(t.width));
    o.last.assign(static_cast<std::size_t>(t.height), -1);
    if (t.width > 32767 || t.height > 32767) {  // not outlined: seen whole
        std::fill(o.first.begin(), o.first.end(), 0);
        std::fill(o.last.begin(), o.last.end(), 32767);
        o.alphaBeyond.fill(255);
        return o;
    }
    // A texel reaches the samples within a texel and a half of it (the filtering at the
    // finest level); distances in half sizes, the half diagonal split into kRings rings.
    const float margin = 3.0f / static_cast<float>(std::min(t.width, t.height));
    const float toRing = PictureOutline::kRings / std::sqrt(2.0f);
    for (int y = 0; y < t.height; ++y) {
        const std::uint8_t* row = &t.pixels[static_cast<std::size_t>(y) * t.width * 4];
        // Texel centres are mapped to -1..1: row 0 of 4 lies at -0.75.
        const float dy = (y + 0.5f) / t.height * 2.0f - 1.0f;
        for (int x = 0; x < t.width; ++x) {
            const std::uint8_t a = row[x * 4 + 3];
            if (a == 0) continue;
            o.first[y] = std::min<std::int16_t>(o.first[y], static_cast<std::int16_t>(x));
            o.last[y] = static_cast<std::int16_t>(x);
            const float dx = (x + 0.5f) / t.width * 2.0f - 1.0f;
            // The margin can carry a corner texel past the half diagonal, so the ring is held to
            // the last one.
            const int ring = std::min(PictureOutline::kRings - 1,
                                      static_cast<int>((std::sqrt(dx * dx + dy * dy) + margin) * toRing));
            o.alphaBeyond[static_cast<std::size_t>(ring)] = std::max(o.alphaBeyond[static_cast<std::size_t>(ring)], a);
        }
    }
    // Running inwards from the outermost ring, each value takes in the one beyond it: 10, 200, 0
    // becomes 200, 200, 0.
    for (int i = PictureOutline::kRings - 2; i >= 0; --i)
        o.alphaBeyond[static_cast<std::size_t>(i)] =
            std::max(o.alphaBeyond[static_cast<std::size_t>(i)], o.alphaBeyond[static_cast<std::size_t>(i) + 1]);
    return o;
}
}  // namespace

// Never uploads: the answer is null until the texture's current version is in GL, and skipped is
// written only when an outline is returned.
const PictureOutline* GpuCache::outline(const std::shared_ptr<Texture>& tex, int* skipped) const {
    if (!tex) return nullptr;
    const auto it = textures_.find(tex.get());
    if (it == textures_.end() || !it->second.name || it->second.version != tex->version ||
        it->second.outline.first.size() != static_cast<std::size_t>(tex->height))
        return nullptr;
    if (skipped) *skipped = it->second.skipped;
    return &it->second.outline;
}

// Needs the full-size pixels in memory, even when skip leaves the finest levels out, because both
// the chain and the outline are computed from them.
GLuint GpuCache::upload(const std::shared_ptr<Texture>& tex, int skip) {
    TextureEntry& e = textures_[tex.get()];
    if (e.source.lock() != tex) {
        if (e.name) glDeleteTextures(1, &e.name);
        e = TextureEntry{};
        e.source = tex;
        e.version = tex->version - 1;
    }
    // The name stays (quads batched with it this frame draw the new levels); every level is
    // given anew and the range limited to them, so none is left from an earlier copy.
    if (!e.name) glGenTextures(1, &e.name);
    glBindTexture(GL_TEXTURE_2D, e.name);
    e.bytes = uploadWithMipmaps(tex->width, tex->height, tex->pixels.data(), skip);
    e.outline = outlineOf(*tex);
    // A 64x64 picture with skip 2 holds 16x16 down to 1x1, so its last GL level is 7 - 1 - 2 = 4.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, chainLevels(tex->width, tex->height) - 1 - skip);
    // levelFor() relies on this filter using one level, the nearest. Blending two levels could
    // reach for a finer one that was left out.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint wrap = tex->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    e.version = tex->version;
    e.failedVersion = 0;
    e.skipped = skip;
    ++uploads_;
    // Only textures that can be read again are listed for release; the others must keep their
    // pixels for a later upload.
    if (tex->reloadable) uploadedPixels_.push_back(tex);
    return e.name;
}

// Counts four bytes per texel over the levels given to GL; the white texture is not included.
std::size_t GpuCache::textureBytes() const {
    std::size_t total = 0;
    for (const auto& [k, e] : textures_)
        if (e.name) total += e.bytes;
    return total;
}

// Call it once the frame's uploads are done. A texture whose version changed since its upload
// keeps its pixels, since GL does not have them yet.
void GpuCache::releasePixels() {
    bool freed = false;
    for (const auto& weak : uploadedPixels_) {
        const std::shared_ptr<Texture> tex = weak.lock();
        if (!tex) continue;
        const auto it = textures_.find(tex.get());
        // Only pixels the driver holds a copy of right now.
        if (it == textures_.end() || it->second.source.lock() != tex || !it->second.name ||
            it->second.version != tex->version)
            continue;
        // Swapping with an empty vector gives the memory back, while clear() would keep the
        // capacity.
        std::vector<std::uint8_t>().swap(tex->pixels);
        freed = true;
    }
    uploadedPixels_.clear();
#if defined(__GLIBC__)
    // Freed pixels in the middle of the heap stay resident until the allocator is asked to
    // hand the empty pages back.
    if (freed) malloc_trim(0);
#endif
}

// Made on first use, and only that call leaves it bound.
GLuint GpuCache::white() {
    if (!white_) {
        const unsigned char px[4] = {255, 255, 255, 255};
        glGenTextures(1, &white_);
        glBindTexture(GL_TEXTURE_2D, white_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    return white_;
}

// Until this runs, the GL objects of destroyed meshes and textures stay allocated. erase() returns
// the next entry, so the loop steps forward only when nothing was erased.
void GpuCache::sweep() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.source.expired()) {
            release(it->second.gpu);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.source.expired()) {
            if (it->second.name) glDeleteTextures(1, &it->second.name);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

// Makes no GL calls: after a context loss the old names mean nothing, and in a new context the
// same numbers may belong to other objects. With the entries gone, the next request uploads again.
void GpuCache::forgetAll() {
    meshes_.clear();
    textures_.clear();
    uploadedPixels_.clear();
    white_ = 0;
}

// The names must be deleted before forgetAll() drops the only record of them.
void GpuCache::destroyAll() {
    for (auto& [k, e] : meshes_) release(e.gpu);
    for (auto& [k, e] : textures_)
        if (e.name) glDeleteTextures(1, &e.name);
    if (white_) glDeleteTextures(1, &white_);
    forgetAll();
}

}  // namespace engine::gles3
