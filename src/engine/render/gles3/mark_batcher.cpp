/*
 * Merges small meshes that share a material into one set of buffers per material, kept from frame
 * to frame. prepare() sorts the items by material, hands those not worth merging to the caller and
 * passes each large enough group to fill(). That compares the group with what the batch already
 * holds and calls append() for the new items only, or starts over when an earlier one changed.
 * append() joins quads that continue a track and also keeps a coarser index list in which straight
 * runs are single quads. upload() then sends what changed, so the CPU arrays are the master copy
 * from which lost buffers are filled again.
 */
#include "engine/render/gles3/mark_batcher.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/resources/material.h"
#include "engine/resources/mesh.h"
#include "engine/resources/texture.h"

namespace engine::gles3 {

namespace {
// The vertex limit is what lets append() work in fixed arrays on the stack, and a non-empty mesh
// is needed for its n - 1 clamp. Meshes with vertex colours are refused because MarkVertex has no
// place for them.
bool small(const DrawItem& it) {
    return it.mesh && it.material && !it.overlay && it.submesh == 0 && it.mesh->submeshes.size() == 1 &&
           !it.mesh->vertices.empty() && it.mesh->vertices.size() <= MarkBatcher::kMaxVertices &&
           it.mesh->colors.empty();
}
}  // namespace

// Needs the GL context current, unless forgetAll() has already zeroed the names.
MarkBatcher::~MarkBatcher() { destroyAll(); }

// Appends to `rest` without clearing it, in the order of `items`. The groups point into `items`
// and are read only during this call.
void MarkBatcher::prepare(const std::vector<DrawItem>& items, std::vector<const DrawItem*>& rest) {
    // Few materials, many marks: a short list searched from the last one found.
    for (auto& g : groups_) g.members.clear();
    groupOf_.resize(items.size());
    std::size_t last = 0;
    for (std::size_t k = 0; k < items.size(); ++k) {
        const DrawItem& it = items[k];
        groupOf_[k] = -1;
        if (!small(it)) continue;
        const Material* m = it.material.get();
        if (last >= groups_.size() || groups_[last].material != m) {
            last = 0;
            while (last < groups_.size() && groups_[last].material != m) ++last;
            if (last == groups_.size()) groups_.push_back({m, {}});
        }
        groups_[last].members.push_back(&it);
        groupOf_[k] = static_cast<int>(last);
    }
    // This needs a second pass, because whether a group is large enough is known only once all
    // items are counted.
    for (std::size_t k = 0; k < items.size(); ++k) {
        const int g = groupOf_[k];
        if (g < 0 || groups_[static_cast<std::size_t>(g)].members.size() < static_cast<std::size_t>(kMinBatch))
            rest.push_back(&items[k]);
    }
    for (auto& b : batches_) b->usedThisFrame = false;
    for (const auto& g : groups_) {
        if (g.members.size() < static_cast<std::size_t>(kMinBatch)) continue;
        Batch& b = batchFor(g.members.front()->material);
        b.usedThisFrame = true;
        fill(b, g.members);
    }
    // Done only now because groupOf_ holds positions in this list. Dropping empty groups keeps the
    // search short and forgets materials no longer drawn, which are held here by bare pointers.
    groups_.erase(std::remove_if(groups_.begin(), groups_.end(), [](const Group& g) { return g.members.empty(); }),
                  groups_.end());
    // Batches unused for a while (the scene ended) give their buffers back.
    for (auto it = batches_.begin(); it != batches_.end();) {
        Batch& b = **it;
        // The count restarts with each use, so a batch goes at the 121st call in a row without it.
        // Until then its contents stay, and a group that returns unchanged needs no new upload.
        b.unusedFrames = b.usedThisFrame ? 0 : b.unusedFrames + 1;
        if (b.unusedFrames > 120) {
            if (b.vao) glDeleteVertexArrays(1, &b.vao);
            if (b.vbo) glDeleteBuffers(1, &b.vbo);
            if (b.ibo) glDeleteBuffers(1, &b.ibo);
            if (b.coarseIbo) glDeleteBuffers(1, &b.coarseIbo);
            it = batches_.erase(it);
        } else {
            ++it;
        }
    }
}

// Batches are held by pointer, so the reference stays valid when the list grows. The batch shares
// ownership of its material, whose address therefore cannot be reused while the batch exists.
MarkBatcher::Batch& MarkBatcher::batchFor(const std::shared_ptr<Material>& m) {
    for (auto& b : batches_)
        if (b->material == m) return *b;
    batches_.push_back(std::make_unique<Batch>());
    batches_.back()->material = m;
    return *batches_.back();
}

namespace {
constexpr std::size_t kMaxEnds = 16;  // open tracks followed at once: four wheels of a few cars

bool isIdentity(const Mat4& m) {
    static const Mat4 identity(1.0f);
    // Compares bits, so a matrix with -0 in it counts as different. It then takes the general
    // path.
    return std::memcmp(&m, &identity, sizeof(Mat4)) == 0;
}

// Maps -1..1 to -127..127, which GL turns back by dividing by 127: 0.5 becomes 64. The clamp keeps
// the value within a signed byte.
std::int8_t packUnit(float x) { return static_cast<std::int8_t>(std::lround(std::clamp(x, -1.0f, 1.0f) * 127.0f)); }

// Compares the packed bytes, so differences lost in packing do not keep two quads apart.
bool sameNormal(const MarkVertex& a, const MarkVertex& b) { return a.nx == b.nx && a.ny == b.ny && a.nz == b.nz; }

bool samePlace(const MarkVertex& a, const MarkVertex& b) {
    const float t = MarkBatcher::kJoinTolerance;
    return std::abs(a.px - b.px) <= t && std::abs(a.py - b.py) <= t && std::abs(a.pz - b.pz) <= t;
}

// A quad as the tracks lay them: triangles 0 1 2 and 2 3 0, its first edge (0-1) across the
// track at one texture row, its last edge 3-2.
bool trackQuad(const Mesh& m) {
    // The order of the corners matters to append(): it shares 0 and 1 with the quad before and
    // offers 3 and 2 to the next.
    static const std::uint32_t kQuad[6] = {0, 1, 2, 2, 3, 0};
    const auto& tri = m.submeshes[0];
    return m.vertices.size() == 4 && m.uv.size() == 4 && tri.size() == 6 && std::equal(tri.begin(), tri.end(), kQuad) &&
           m.uv[0].y == m.uv[1].y;
}
}  // namespace

// Adds one mark to the CPU arrays only. The item must have passed small().
void MarkBatcher::append(Batch& b, const DrawItem& item) {
    const Mesh& m = *item.mesh;
    const std::size_t n = m.vertices.size();
    if (b.chunks.empty() || b.chunks.back().marks >= kChunkMarks) {
        b.chunks.emplace_back();
        b.chunks.back().firstIndex = b.indices.size();
        b.chunks.back().firstCoarse = b.coarse.size();
        b.ends.clear();  // tracks end with their chunk, whose bounds then hold all it draws
    }
    Batch::Chunk& chunk = b.chunks.back();
    ++chunk.marks;

    const bool identity = isIdentity(item.model);  // marks are laid in world coordinates
    // The inverse transpose keeps normals perpendicular to their surface when the model scales its
    // axes differently.
    const glm::mat3 normalMatrix = identity ? glm::mat3(1.0f) : glm::transpose(glm::inverse(glm::mat3(item.model)));
    Vec3 pos[kMaxVertices];
    MarkVertex out[kMaxVertices];
    for (std::size_t i = 0; i < n; ++i) {
        pos[i] = identity ? m.vertices[i] : Vec3(item.model * Vec4(m.vertices[i], 1.0f));
        Vec3 nn = m.normals.size() == n ? normalMatrix * m.normals[i] : Vec3(0, 1, 0);
        const float len = glm::length(nn);
        // Missing or zero-length normals become straight up, which avoids a division by zero.
        nn = len > 1e-12f ? nn / len : Vec3(0, 1, 0);
        const Vec2 uv = m.uv.size() == n ? m.uv[i] : Vec2(0.0f);
        out[i] = {pos[i].x, pos[i].y, pos[i].z, uv.x, uv.y, packUnit(nn.x), packUnit(nn.y), packUnit(nn.z), 0};
    }

    // Does it carry on a track? Then its first edge is that track's last one.
    std::uint32_t index[kMaxVertices];
    std::size_t shared = 0;
    Batch::TrackEnd* joined = nullptr;
    const bool quad = trackQuad(m);
    if (quad && b.repeats) {
        // Searched from the newest end backwards, since the track laid last is the likeliest to go
        // on.
        for (auto e = b.ends.rbegin(); e != b.ends.rend(); ++e) {
            const MarkVertex& l = b.vertices[e->left];
            const MarkVertex& r = b.vertices[e->right];
            if (!samePlace(l, out[0]) || !samePlace(r, out[1]) || !sameNormal(l, out[0]) || !sameNormal(r, out[1]) ||
                l.u != out[0].u || r.u != out[1].u || l.v != r.v)
                continue;
            // A track that ended at v = 3 and a quad running from 0 to 1 give a shift of 3, so the
            // quad's far edge gets v = 4. A fractional shift would move the picture, and
            // kMaxRepeats bounds how far v can grow. In both cases the quad keeps four vertices of
            // its own.
            const float shift = l.v - out[0].v;  // whole repeats: the same texels
            if (shift != std::floor(shift) || std::max(out[2].v, out[3].v) + shift > kMaxRepeats) continue;
            out[2].v += shift;
            out[3].v += shift;
            index[0] = e->left;
            index[1] = e->right;
            shared = 2;
            joined = &*e;
            break;
        }
    }
    const auto base = static_cast<std::uint32_t>(b.vertices.size());
    // Shared corners are skipped here. They are already within the chunk's bounds, because the
    // open ends are cleared whenever a chunk begins.
    for (std::size_t i = shared; i < n; ++i) {
        index[i] = base + static_cast<std::uint32_t>(i - shared);
        b.vertices.push_back(out[i]);
        chunk.lo = glm::min(chunk.lo, pos[i]);
        chunk.hi = glm::max(chunk.hi, pos[i]);
    }
    const auto& tri = m.submeshes[0];
    // Indices left over after the last whole triangle are dropped.
    const std::size_t whole = tri.size() - tri.size() % 3;
    const std::size_t before = b.indices.size();
    for (std::size_t i = 0; i < whole; i += 3) {
        // An index past the end is drawn as the last vertex, so it cannot read outside the arrays.
        const std::size_t a = std::min<std::size_t>(tri[i], n - 1), c = std::min<std::size_t>(tri[i + 1], n - 1),
                          d = std::min<std::size_t>(tri[i + 2], n - 1);
        const Vec3 area = glm::cross(pos[c] - pos[a], pos[d] - pos[a]);
        if (area.x == 0.0f && area.y == 0.0f && area.z == 0.0f) continue;  // covers no pixel
        b.indices.push_back(index[a]);
        b.indices.push_back(index[c]);
        b.indices.push_back(index[d]);
    }
    const std::size_t added = b.indices.size() - before;
    chunk.indexCount = b.indices.size() - chunk.firstIndex;
    // fill() recognises the mark by these three values on the next frame.
    b.entries.push_back({&m, m.version, item.model});

    // The coarse list: a quad that goes straight on from its track's last run lengthens that
    // run's quad; anything else goes in as it is.
    bool lengthened = false;
    if (quad) {
        const Vec3 along = pos[3] - pos[0];
        const float length = glm::length(along);
        const Vec3 direction = length > 0.0f ? along / length : Vec3(0.0f);
        // Whole, and its last edge the first one moved along the track: one quad with the next.
        const bool straight =
            added == 6 && length > 0.0f && glm::length((pos[2] - pos[3]) - (pos[1] - pos[0])) <= kJoinTolerance;
        if (added > 0) chunk.longest = std::max(chunk.longest, length);
        Batch::TrackEnd end{index[3], index[2]};
        if (joined) end = {index[3], index[2], joined->run, joined->runQuads, joined->runDirection};
        // The direction is compared with that of the run's first quad, not of the previous one, so
        // slight bends cannot add up to a curve. The cross product allows about a thousandth of a
        // radian, and the dot product rules out a track that doubles back.
        if (straight && joined && joined->run != SIZE_MAX && joined->runQuads < kRunQuads &&
            glm::dot(direction, joined->runDirection) > 0.0f &&
            glm::length(glm::cross(direction, joined->runDirection)) < 1e-3f) {
            // Only the far edge moves. A first quad 0 1 2 2 3 0, followed by one that adds
            // vertices 4 and 5, becomes 0 1 4 4 5 0: six indices instead of twelve.
            std::uint32_t* q = &b.coarse[joined->run];  // {l0, r0, right, right, left, l0}
            q[2] = q[3] = index[2];
            q[4] = index[3];
            // These indices may already be on the GPU, so upload() has to go back to this point.
            b.coarseChangedFrom = std::min(b.coarseChangedFrom, joined->run);
            ++end.runQuads;
            lengthened = true;
        } else if (added > 0) {  // a new run starts here; a bent or broken quad stays on its own
            // This is where the insertion below puts the quad, so nothing may be added to the
            // coarse list in between. A quad that is not straight is entered as a full run, which
            // keeps later ones from stretching it.
            end.run = b.coarse.size();
            end.runQuads = straight ? 1 : kRunQuads;
            end.runDirection = direction;
        }  // no area: the run carries on past it
        if (joined) {
            *joined = end;
        } else {
            // When the list is full the oldest end is dropped. A quad that continues it later
            // merely starts with vertices of its own.
            if (b.ends.size() >= kMaxEnds) b.ends.erase(b.ends.begin());
            b.ends.push_back(end);
        }
    }
    if (!lengthened) b.coarse.insert(b.coarse.end(), b.indices.begin() + static_cast<long>(before), b.indices.end());
    chunk.coarseCount = b.coarse.size() - chunk.firstCoarse;
}

// Marks added at the end are cheap, while a removal, a reordering or a change further up rebuilds
// the batch. With 50 entries and 52 members whose first 50 match, two are appended; if the first
// member is gone, all are laid again.
void MarkBatcher::fill(Batch& b, const std::vector<const DrawItem*>& members) {
    // Longest common prefix with what is already in the buffer.
    std::size_t same = 0;
    const std::size_t limit = std::min(members.size(), b.entries.size());
    while (same < limit) {
        const auto& e = b.entries[same];
        const DrawItem& it = *members[same];
        if (e.mesh != it.mesh.get() || e.version != it.mesh->version ||
            std::memcmp(&e.model, &it.model, sizeof(Mat4)) != 0)
            break;
        ++same;
    }
    // Tracks share vertices only where the picture wraps.
    const Texture* picture = b.material->texture.get();
    // A material without a picture counts as repeating, since its texture coordinates select
    // nothing.
    const bool repeats = !picture || picture->repeat;
    if (b.entries.empty()) b.repeats = repeats;
    if (same < b.entries.size() || repeats != b.repeats) {  // something changed: start over
        b.repeats = repeats;
        b.entries.clear();
        b.chunks.clear();
        b.ends.clear();
        b.vertices.clear();
        b.indices.clear();
        b.coarse.clear();
        // Buffers and capacities are kept; only the counts return to zero, so the new contents
        // overwrite the old from the start.
        b.uploadedVertices = b.uploadedIndices = b.uploadedCoarse = 0;
        b.coarseChangedFrom = SIZE_MAX;
        same = 0;
        ++rebuilds_;
    }
    for (std::size_t i = same; i < members.size(); ++i) append(b, *members[i]);
    upload(b);
}

void MarkBatcher::upload(Batch& b) {
    // Also taken after forgetAll(): the counts at zero make everything below upload the whole
    // arrays.
    if (!b.vao) {
        glGenVertexArrays(1, &b.vao);
        glGenBuffers(1, &b.vbo);
        glGenBuffers(1, &b.ibo);
        glGenBuffers(1, &b.coarseIbo);
        b.vertexCapacity = b.indexCapacity = b.coarseCapacity = 0;
        b.uploadedVertices = b.uploadedIndices = b.uploadedCoarse = 0;
    }
    // The element buffer binding belongs to the vertex array, so the array has to be bound before
    // the index buffers.
    glBindVertexArray(b.vao);
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
    const bool grow = b.vertices.size() > b.vertexCapacity || b.indices.size() > b.indexCapacity;
    if (grow) {
        // Doubling keeps a growing track from reallocating on every frame: 600 vertices reserve
        // 1200, and 100 reserve the least, 1024.
        b.vertexCapacity = std::max<std::size_t>(1024, b.vertices.size() * 2);
        b.indexCapacity = std::max<std::size_t>(1536, b.indices.size() * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.vertexCapacity * sizeof(MarkVertex)), nullptr,
                     GL_DYNAMIC_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.indexCapacity * sizeof(std::uint32_t)),
                     nullptr, GL_DYNAMIC_DRAW);
        // New storage starts without the old contents, so both lists are sent again in full, even
        // if only one had outgrown its buffer.
        b.uploadedVertices = b.uploadedIndices = 0;
        const auto stride = static_cast<GLsizei>(sizeof(MarkVertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MarkVertex, px)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(MarkVertex, nx)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MarkVertex, u)));
    }
    // Vertices already sent are not altered by append(), so the new tail is enough: with 1000
    // uploaded and 1008 present, eight are sent.
    if (b.vertices.size() > b.uploadedVertices) {
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(b.uploadedVertices * sizeof(MarkVertex)),
                        static_cast<GLsizeiptr>((b.vertices.size() - b.uploadedVertices) * sizeof(MarkVertex)),
                        b.vertices.data() + b.uploadedVertices);
        b.uploadedVertices = b.vertices.size();
    }
    if (b.indices.size() > b.uploadedIndices) {
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(b.uploadedIndices * sizeof(std::uint32_t)),
                        static_cast<GLsizeiptr>((b.indices.size() - b.uploadedIndices) * sizeof(std::uint32_t)),
                        b.indices.data() + b.uploadedIndices);
        b.uploadedIndices = b.indices.size();
    }
    // The coarse list, bound to the array's element slot only while drawn from.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.coarseIbo);
    if (b.coarse.size() > b.coarseCapacity) {
        b.coarseCapacity = std::max<std::size_t>(1536, b.coarse.size() * 2);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.coarseCapacity * sizeof(std::uint32_t)), nullptr,
                     GL_DYNAMIC_DRAW);
        b.uploadedCoarse = 0;
    }
    // Unlike the other lists, this one can change before its uploaded end. With 600 indices sent
    // and a run at 594 lengthened, the upload starts at 594.
    const std::size_t from = std::min(b.uploadedCoarse, b.coarseChangedFrom);
    if (b.coarse.size() > from) {
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(from * sizeof(std::uint32_t)),
                        static_cast<GLsizeiptr>((b.coarse.size() - from) * sizeof(std::uint32_t)), b.coarse.data() + from);
    }
    b.uploadedCoarse = b.coarse.size();
    b.coarseChangedFrom = SIZE_MAX;
    // The vertex array remembers the last element buffer bound to it, so the full list is put back
    // before it is unbound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
    glBindVertexArray(0);
}

// For a lost context: names are dropped without being deleted, and the CPU arrays stay. With the
// capacities at zero the next upload() allocates and fills new buffers, without a rebuild of the
// marks.
void MarkBatcher::forgetAll() {
    for (auto& b : batches_) {
        b->vao = b->vbo = b->ibo = b->coarseIbo = 0;
        b->vertexCapacity = b->indexCapacity = b->coarseCapacity = 0;
        b->uploadedVertices = b->uploadedIndices = b->uploadedCoarse = 0;
    }
}

// Needs the context current for names that are still set. The batches go too, with their share in
// the materials, so the next prepare() begins from nothing.
void MarkBatcher::destroyAll() {
    for (auto& b : batches_) {
        if (b->vao) glDeleteVertexArrays(1, &b->vao);
        if (b->vbo) glDeleteBuffers(1, &b->vbo);
        if (b->ibo) glDeleteBuffers(1, &b->ibo);
        if (b->coarseIbo) glDeleteBuffers(1, &b->coarseIbo);
    }
    batches_.clear();
}

}  // namespace engine::gles3
