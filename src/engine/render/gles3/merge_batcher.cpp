/*
 * Sorts a frame's opaque items into lists of equal world matrix and draws on stored vertex and
 * index buffers for the lists worth merging. prepare() drives it all: mergeable() filters the
 * items, find() looks for a group with the same members, leaveOutComers() trims a list that nearly
 * matches last frame's group, build() fills new buffers and evict() frees idle ones. What was
 * learnt about changing materials and meshes lasts across frames in surfaces_, versions_ and
 * volatile_. The group pointers handed out stay good until the next prepare(), forgetAll() or
 * destroyAll(). Building and freeing call GL, so the context must be current.
 */
#include "engine/render/gles3/merge_batcher.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/render/gles3/merge_pieces.h"
#include "engine/resources/material.h"
#include "engine/resources/mesh.h"

namespace engine::gles3 {

namespace {
// Depends on the order in which values are fed in, so the same items in another order generally
// hash differently.
std::size_t mix(std::size_t h, std::size_t v) { return h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2)); }

std::size_t matrixHash(const Mat4& m) {
    std::uint32_t bits[16];
    std::memcpy(bits, &m, sizeof bits);
    std::size_t h = 0;
    for (std::uint32_t b : bits) h = mix(h, b);
    return h;
}

// Items without a material share one static object, because materials are told apart by address in
// the hashes, the members and surfaces_. A temporary here would give them a new identity on each
// call.
const Material& surfaceOf(const DrawItem& it) {
    static const Material kPlain;
    return it.material ? *it.material : kPlain;
}
}  // namespace

// After a lost context forgetAll() has to come first; the group list is then empty and nothing is
// deleted here.
MergeBatcher::~MergeBatcher() { destroyAll(); }

// Learns as it tests: the first sight of a material or mesh is recorded, and a later sight that
// differs from the record bars it. The submesh range check matters because build() indexes the
// mesh's submeshes without one.
bool MergeBatcher::mergeable(const DrawItem& it) {
    if (it.overlay || !it.mesh || it.mesh->vertices.empty() || it.submesh < 0 ||
        it.submesh >= static_cast<int>(it.mesh->submeshes.size()))
        return false;
    const Material& m = surfaceOf(it);
    // One set holds the addresses of both materials and meshes, hence its void pointers.
    if (volatile_.count(&m) || volatile_.count(it.mesh.get())) return false;
    // The barred ones are forgotten along with the records, so they may merge again until they are
    // next seen to change.
    if (surfaces_.size() > 4096 || versions_.size() > 4096) {  // a long session: start the records over
        surfaces_.clear();
        versions_.clear();
        volatile_.clear();
    }
    // Clamped the same way as in build(), so a change that can't show in the vertices doesn't
    // count: reflectivity going from 1.2 to 1.5 is 1.0 both times.
    const Surface s{m.color, m.texture.get(), m.tiling, std::clamp(m.glossiness, 0.0f, 1.0f),
                    std::clamp(m.reflectivity, 0.0f, 1.0f), m.unlit, m.doubleSided};
    // try_emplace leaves an existing entry alone, so the comparison is with the surface first
    // recorded, not with last frame's.
    auto [sit, newSurface] = surfaces_.try_emplace(&m, s);
    if (!newSurface && !(sit->second == s)) {
        volatile_.insert(&m);
        return false;
    }
    auto [vit, newMesh] = versions_.try_emplace(it.mesh.get(), it.mesh->version);
    if (!newMesh && vit->second != it.mesh->version) {
        volatile_.insert(it.mesh.get());
        return false;
    }
    return true;
}

void MergeBatcher::prepare(const std::vector<const DrawItem*>& opaque, std::vector<const DrawItem*>& singles) {
    frameGroups_.clear();
    // Only the lists filled last time need emptying. The entries themselves stay, so their vectors
    // keep their capacity.
    for (std::size_t i = 0; i < usedLists_; ++i) byMatrix_[i].second.clear();
    usedLists_ = 0;
    auto& listOf = listOf_;  // matrix hash -> first list with it
    listOf.clear();
    for (const DrawItem* it : opaque) {
        if (!mergeable(*it)) {
            singles.push_back(it);
            continue;
        }
        const std::size_t h = matrixHash(it->model);
        // The value usedLists_ stands for "no list yet" until a match is found.
        std::size_t li = usedLists_;
        auto found = listOf.find(h);
        if (found != listOf.end()) {
            // Two matrices may share a hash, so the bytes decide. listOf holds the first list with
            // a hash and any others come later, so the search can start there.
            for (std::size_t k = found->second; k < usedLists_; ++k)
                if (std::memcmp(byMatrix_[k].first, &it->model, sizeof(Mat4)) == 0) {
                    li = k;
                    break;
                }
        }
        if (li == usedLists_) {
            if (usedLists_ == byMatrix_.size()) byMatrix_.emplace_back();
            byMatrix_[li].first = &it->model;
            if (found == listOf.end()) listOf.emplace(h, li);
            ++usedLists_;
        }
        byMatrix_[li].second.push_back(it);
    }
    // Has to run before the lists are matched: leaveOutComers() reads usedLastFrame, and evict()
    // needs usedThisFrame to be set afresh.
    for (auto& g : groups_) {
        g->usedLastFrame = g->usedThisFrame;
        g->usedThisFrame = false;
    }
    for (std::size_t li = 0; li < usedLists_; ++li) {
        auto& items = byMatrix_[li].second;
        // Worth a buffer only where two members would share a draw call.
        bool shared = false;
        // One matching pair is enough for the whole list. Textures A, B, A merge all three items
        // into two ranges, while A, B, C go to singles.
        for (std::size_t a = 0; a < items.size() && !shared; ++a)
            for (std::size_t b = a + 1; b < items.size() && !shared; ++b) {
                const Material &ma = surfaceOf(*items[a]), &mb = surfaceOf(*items[b]);
                shared = ma.texture == mb.texture && ma.doubleSided == mb.doubleSided;
            }
        if (!shared) {
            singles.insert(singles.end(), items.begin(), items.end());
            continue;
        }
        // An exact match is tried first. If leaveOutComers() then shortens the list, the hash is
        // taken again, both for the second search and for storing with a new group. The list can't
        // end up empty: with no member in common, the changes would exceed the limit set there.
        std::size_t h = hashOf(items);
        Group* g = find(items, h);
        if (!g && leaveOutComers(items, singles)) g = find(items, h = hashOf(items));
        if (!g) {
            groups_.push_back(std::make_unique<Group>());
            g = groups_.back().get();
            g->hash = h;
            build(*g, items);
        }
        g->model = items.front()->model;
        g->usedThisFrame = true;
        frameGroups_.push_back(g);
    }
    // Comes last, once the groups in frameGroups_ are marked as used; those are never evicted, so
    // the pointers hold.
    evict();
}

std::size_t MergeBatcher::hashOf(const std::vector<const DrawItem*>& items) {
    std::size_t h = 0;
    for (const DrawItem* it : items) {
        h = mix(h, reinterpret_cast<std::size_t>(it->mesh.get()));
        h = mix(h, it->mesh->version);
        // Packs the submesh and the probe flag into one number: submesh 3 gives 7 with the probe
        // and 6 without.
        h = mix(h, static_cast<std::size_t>(it->submesh) * 2 + (it->lightProbe ? 1 : 0));
        h = mix(h, reinterpret_cast<std::size_t>(&surfaceOf(*it)));
    }
    return h;
}

// With a group of 20 and one newcomer, the list shrinks back to the 20 and the old buffer can be
// found again. If one of the 20 goes missing instead, the other 19 are built once more, but its
// return later costs no build, as it is then drawn on its own.
bool MergeBatcher::leaveOutComers(std::vector<const DrawItem*>& items, std::vector<const DrawItem*>& singles) {
    // Last frame's group of the same matrix, if a few of its members came or went since.
    const Mat4& model = items.front()->model;
    for (auto& gp : groups_) {
        const Group& g = *gp;
        if (!g.usedLastFrame || std::memcmp(&g.model, &model, sizeof(Mat4)) != 0) continue;
        // The mesh version is left out of this test, unlike in find().
        auto sameAs = [](const Member& m, const DrawItem& it) {
            return m.mesh == it.mesh && m.submesh == it.submesh && m.material == &surfaceOf(it) &&
                   m.lightProbe == it.lightProbe;
        };
        auto inGroup = [&](const DrawItem* it) {
            return std::any_of(g.members.begin(), g.members.end(), [&](const Member& m) { return sameAs(m, *it); });
        };
        std::size_t came = 0, went = 0;
        for (const DrawItem* it : items) came += inGroup(it) ? 0 : 1;
        for (const Member& m : g.members)
            went += std::any_of(items.begin(), items.end(), [&](const DrawItem* it) { return sameAs(m, *it); }) ? 0 : 1;
        // A quarter of the members, but at least two: 40 members allow 10 changes, 5 members allow
        // 2.
        const std::size_t few = std::max<std::size_t>(2, g.members.size() / 4);
        // Zero changes can still get here, since find() also compares the order of the items and
        // this count doesn't.
        if (came + went == 0 || came + went > few) continue;  // the same, or another group altogether
        // Bars the whole mesh, with all its submeshes and under any matrix, from the next
        // prepare() on; this frame's items have already passed mergeable().
        for (const Member& m : g.members)
            if (std::none_of(items.begin(), items.end(), [&](const DrawItem* it) { return sameAs(m, *it); }))
                volatile_.insert(m.mesh.get());
        // Closes the gaps in place and keeps the order, which find() relies on when it compares
        // item by item.
        std::size_t kept = 0;
        for (const DrawItem* it : items) {
            if (inGroup(it)) {
                items[kept++] = it;
                continue;
            }
            volatile_.insert(it->mesh.get());
            singles.push_back(it);
        }
        items.resize(kept);
        return true;
    }
    return false;
}

// The hash only narrows the search; the members are then compared one by one, in order. Colours
// and other surface values aren't compared here, as mergeable() is what watches them.
MergeBatcher::Group* MergeBatcher::find(const std::vector<const DrawItem*>& items, std::size_t hash) {
    for (auto& gp : groups_) {
        Group& g = *gp;
        if (g.hash != hash || g.members.size() != items.size() || !g.vao) continue;
        bool same = true;
        for (std::size_t i = 0; i < items.size() && same; ++i) {
            const Member& m = g.members[i];
            const DrawItem& it = *items[i];
            same = m.mesh == it.mesh && m.version == it.mesh->version && m.submesh == it.submesh &&
                   m.material == &surfaceOf(it) && m.lightProbe == it.lightProbe;
        }
        if (same) return &g;
    }
    return nullptr;
}

// Each item not yet taken opens a range and gathers the later ones with its texture and sidedness:
// textures A, B, A, C give a range for items 0 and 2, then one for B and one for C. The members,
// in contrast, are stored in the order of the list, as find() expects.
void MergeBatcher::build(Group& g, const std::vector<const DrawItem*>& items) {
    ++builds_;
    g.members.clear();
    g.ranges.clear();
    std::vector<MergedVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<std::uint32_t> remap;
    std::vector<char> done(items.size(), 0);
    Vec3 lo(1e30f), hi(-1e30f);
    g.triangles = 0;
    g.sheen = false;
    for (const DrawItem* it : items) g.members.push_back({it->mesh, it->mesh->version, it->submesh, &surfaceOf(*it), it->lightProbe});
    for (std::size_t first = 0; first < items.size(); ++first) {
        if (done[first]) continue;
        const Material& key = surfaceOf(*items[first]);
        Range range;
        range.texture = key.texture;
        range.doubleSided = key.doubleSided;
        range.first = static_cast<GLsizei>(indices.size());
        for (std::size_t i = first; i < items.size(); ++i) {
            const Material& m = surfaceOf(*items[i]);
            if (done[i] || m.texture != key.texture || m.doubleSided != key.doubleSided) continue;
            done[i] = 1;
            ++range.members;
            const DrawItem& it = *items[i];
            const Mesh& mesh = *it.mesh;
            const std::size_t n = mesh.vertices.size();
            // An attribute counts only if it has one value per vertex; otherwise the normal points
            // up, the uv is zero and the colour is white.
            const bool normals = mesh.normals.size() == n, uvs = mesh.uv.size() == n, colors = mesh.colors.size() == n;
            const float gloss = std::clamp(m.glossiness, 0.0f, 1.0f), reflect = std::clamp(m.reflectivity, 0.0f, 1.0f);
            g.sheen = g.sheen || reflect > 0.0f;
            // Started afresh for each item, because the vertices carry its material and probe
            // values: two items of one mesh can't share them. Vertices that no index of the
            // submesh names are not copied.
            remap.assign(n, UINT32_MAX);
            const auto& tri = mesh.submeshes[it.submesh];
            // Marks where this item's indices begin. If 8 remain after stray ones are dropped, the
            // last 2 are removed, so the next item starts on a triangle boundary.
            const std::size_t start = indices.size();
            for (std::uint32_t index : tri) {
                if (index >= n) continue;  // stray indices dropped, as for a mesh drawn on its own
                if (remap[index] == UINT32_MAX) {
                    remap[index] = static_cast<std::uint32_t>(vertices.size());
                    const Vec3& p = mesh.vertices[index];
                    const Vec3 nn = normals ? mesh.normals[index] : Vec3(0, 1, 0);
                    const Vec2 uv = (uvs ? mesh.uv[index] : Vec2(0.0f)) * m.tiling;
                    const Vec4 c = m.color * (colors ? mesh.colors[index] : Vec4(1.0f));
                    vertices.push_back({p.x, p.y, p.z, nn.x, nn.y, nn.z, uv.x, uv.y, c.r, c.g, c.b, c.a, gloss, reflect,
                                        m.unlit ? 1.0f : 0.0f, it.lightProbe ? 1.0f : 0.0f});
                    lo = glm::min(lo, p);
                    hi = glm::max(hi, p);
                }
                indices.push_back(remap[index]);
            }
            // Whole triangles only, as for a mesh drawn on its own.
            while ((indices.size() - start) % 3) indices.pop_back();
        }
        range.count = static_cast<GLsizei>(indices.size()) - range.first;
        g.triangles += range.count / 3;
        if (range.count > 0) g.ranges.push_back(std::move(range));
    }
    // Without vertices lo and hi still hold their inverted start values, so the box is set to a
    // point at the origin.
    g.boundsMin = vertices.empty() ? Vec3(0.0f) : lo;
    g.boundsMax = vertices.empty() ? Vec3(0.0f) : hi;
    // The uploads below take their size and data from the arrays as they stand after this call.
    pieces::split(g, vertices, indices);
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
    }
    // Bound first, since the attribute layout and the index buffer binding are recorded in the
    // vertex array.
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MergedVertex)), vertices.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = sizeof(MergedVertex);
    const auto at = [](std::size_t offset) { return reinterpret_cast<void*>(offset); };
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(MergedVertex, px)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(MergedVertex, nx)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(MergedVertex, u)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(MergedVertex, r)));
    glEnableVertexAttribArray(4);
    // Reads gloss, reflect, unlit and probe as one vec4, so these four must stay adjacent and in
    // this order in MergedVertex, as must r, g, b, a for attribute 3.
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(MergedVertex, gloss)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    // Unbound so that a later index buffer binding elsewhere doesn't replace the one recorded
    // here.
    glBindVertexArray(0);
}

// The names are zeroed, so a second call does nothing.
void MergeBatcher::release(Group& g) {
    if (g.vao) glDeleteVertexArrays(1, &g.vao);
    if (g.vbo) glDeleteBuffers(1, &g.vbo);
    if (g.ibo) glDeleteBuffers(1, &g.ibo);
    g.vao = g.vbo = g.ibo = 0;
}

void MergeBatcher::evict() {
    // Groups of an ended scene give their buffers back; a few unused ones are kept for a
    // while (an object hidden and shown again).
    constexpr std::size_t kSpare = 8;
    constexpr int kMaxUnusedFrames = 120;
    auto& unused = unused_;
    unused.clear();
    for (auto& g : groups_) {
        g->unusedFrames = g->usedThisFrame ? 0 : g->unusedFrames + 1;
        if (!g->usedThisFrame) unused.push_back(g.get());
    }
    // Most recently used first, so that the spare places go to those and the longest idle are
    // dropped.
    std::sort(unused.begin(), unused.end(), [](const Group* a, const Group* b) { return a->unusedFrames < b->unusedFrames; });
    bool any = false;
    for (std::size_t i = 0; i < unused.size(); ++i)
        if (i >= kSpare || unused[i]->unusedFrames > kMaxUnusedFrames) unused[i]->unusedFrames = -1, any = true;
    if (!any) return;
    // -1 marks a group for removal; it can't be mistaken for a count, which is 0 for a used group
    // and at least 1 for an idle one.
    groups_.erase(std::remove_if(groups_.begin(), groups_.end(),
                                 [&](const std::unique_ptr<Group>& g) {
                                     if (g->unusedFrames != -1) return false;
                                     release(*g);
                                     return true;
                                 }),
                  groups_.end());
}

// The records of changing materials and meshes are kept, so what was barred stays barred while the
// groups are built anew by the next prepare().
void MergeBatcher::forgetAll() {
    groups_.clear();  // the names died with the context
    frameGroups_.clear();
}

void MergeBatcher::destroyAll() {
    for (auto& g : groups_) release(*g);
    groups_.clear();
    frameGroups_.clear();
}

}  // namespace engine::gles3
