#include "engine/render/gles3/mark_batcher.h"

#include <algorithm>
#include <cstring>

#include "engine/resources/material.h"
#include "engine/resources/mesh.h"

namespace engine::gles3 {

namespace {
bool small(const DrawItem& it) {
    return it.mesh && it.material && !it.overlay && it.submesh == 0 && it.mesh->submeshes.size() == 1 &&
           !it.mesh->vertices.empty() && it.mesh->vertices.size() <= MarkBatcher::kMaxVertices &&
           it.mesh->colors.empty();
}
}  // namespace

MarkBatcher::~MarkBatcher() { destroyAll(); }

void MarkBatcher::prepare(const std::vector<DrawItem>& items, std::vector<const DrawItem*>& rest) {
    // Few materials, many marks: a short list searched from the last one found.
    for (auto& g : groups_) g.members.clear();
    std::size_t last = 0;
    for (const auto& it : items) {
        if (!small(it)) continue;
        const Material* m = it.material.get();
        if (last >= groups_.size() || groups_[last].material != m) {
            last = 0;
            while (last < groups_.size() && groups_[last].material != m) ++last;
            if (last == groups_.size()) groups_.push_back({m, {}});
        }
        groups_[last].members.push_back(&it);
    }
    auto batched = [&](const DrawItem& it) {
        if (!small(it)) return false;
        for (const auto& g : groups_)
            if (g.material == it.material.get()) return g.members.size() >= static_cast<std::size_t>(kMinBatch);
        return false;
    };
    for (const auto& it : items)
        if (!batched(it)) rest.push_back(&it);
    for (auto& b : batches_) b->usedThisFrame = false;
    for (const auto& g : groups_) {
        if (g.members.size() < static_cast<std::size_t>(kMinBatch)) continue;
        Batch& b = batchFor(g.members.front()->material);
        b.usedThisFrame = true;
        fill(b, g.members);
    }
    groups_.erase(std::remove_if(groups_.begin(), groups_.end(), [](const Group& g) { return g.members.empty(); }),
                  groups_.end());
    // Batches unused for a while (the scene ended) give their buffers back.
    for (auto it = batches_.begin(); it != batches_.end();) {
        Batch& b = **it;
        b.unusedFrames = b.usedThisFrame ? 0 : b.unusedFrames + 1;
        if (b.unusedFrames > 120) {
            if (b.vao) glDeleteVertexArrays(1, &b.vao);
            if (b.vbo) glDeleteBuffers(1, &b.vbo);
            if (b.ibo) glDeleteBuffers(1, &b.ibo);
            it = batches_.erase(it);
        } else {
            ++it;
        }
    }
}

MarkBatcher::Batch& MarkBatcher::batchFor(const std::shared_ptr<Material>& m) {
    for (auto& b : batches_)
        if (b->material == m) return *b;
    batches_.push_back(std::make_unique<Batch>());
    batches_.back()->material = m;
    return *batches_.back();
}

void MarkBatcher::append(Batch& b, const DrawItem& item) {
    const Mesh& m = *item.mesh;
    const Mat4& model = item.model;
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
    const auto base = static_cast<std::uint32_t>(b.vertices.size());
    const std::size_t n = m.vertices.size();
    if (b.chunks.empty() || b.chunks.back().marks >= kChunkMarks) {
        b.chunks.emplace_back();
        b.chunks.back().firstIndex = b.indices.size();
    }
    Batch::Chunk& chunk = b.chunks.back();
    ++chunk.marks;
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3 p = Vec3(model * Vec4(m.vertices[i], 1.0f));
        chunk.lo = glm::min(chunk.lo, p);
        chunk.hi = glm::max(chunk.hi, p);
        const Vec3 nn = m.normals.size() == n ? normalMatrix * m.normals[i] : Vec3(0, 1, 0);
        const Vec2 uv = m.uv.size() == n ? m.uv[i] : Vec2(0.0f);
        b.vertices.push_back({p.x, p.y, p.z, nn.x, nn.y, nn.z, uv.x, uv.y});
    }
    const auto& tri = m.submeshes[0];
    const std::size_t whole = tri.size() - tri.size() % 3;
    for (std::size_t i = 0; i < whole; ++i) b.indices.push_back(base + std::min<std::uint32_t>(tri[i], n - 1));
    chunk.indexCount = b.indices.size() - chunk.firstIndex;
    b.entries.push_back({&m, m.version, model});
}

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
    if (same < b.entries.size()) {  // something changed in the middle: start over
        b.entries.clear();
        b.chunks.clear();
        b.vertices.clear();
        b.indices.clear();
        b.uploadedVertices = b.uploadedIndices = 0;
        same = 0;
        ++rebuilds_;
    }
    for (std::size_t i = same; i < members.size(); ++i) append(b, *members[i]);
    upload(b);
}

void MarkBatcher::upload(Batch& b) {
    if (!b.vao) {
        glGenVertexArrays(1, &b.vao);
        glGenBuffers(1, &b.vbo);
        glGenBuffers(1, &b.ibo);
        b.vertexCapacity = b.indexCapacity = 0;
        b.uploadedVertices = b.uploadedIndices = 0;
    }
    glBindVertexArray(b.vao);
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
    const bool grow = b.vertices.size() > b.vertexCapacity || b.indices.size() > b.indexCapacity;
    if (grow) {
        b.vertexCapacity = std::max<std::size_t>(1024, b.vertices.size() * 2);
        b.indexCapacity = std::max<std::size_t>(1536, b.indices.size() * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.vertexCapacity * sizeof(Vertex)), nullptr,
                     GL_DYNAMIC_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.indexCapacity * sizeof(std::uint32_t)),
                     nullptr, GL_DYNAMIC_DRAW);
        b.uploadedVertices = b.uploadedIndices = 0;
        bindVertexLayout();
        glDisableVertexAttribArray(3);
    }
    if (b.vertices.size() > b.uploadedVertices) {
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(b.uploadedVertices * sizeof(Vertex)),
                        static_cast<GLsizeiptr>((b.vertices.size() - b.uploadedVertices) * sizeof(Vertex)),
                        b.vertices.data() + b.uploadedVertices);
        b.uploadedVertices = b.vertices.size();
    }
    if (b.indices.size() > b.uploadedIndices) {
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(b.uploadedIndices * sizeof(std::uint32_t)),
                        static_cast<GLsizeiptr>((b.indices.size() - b.uploadedIndices) * sizeof(std::uint32_t)),
                        b.indices.data() + b.uploadedIndices);
        b.uploadedIndices = b.indices.size();
    }
    glBindVertexArray(0);
}

void MarkBatcher::forgetAll() {
    for (auto& b : batches_) {
        b->vao = b->vbo = b->ibo = 0;
        b->vertexCapacity = b->indexCapacity = 0;
        b->uploadedVertices = b->uploadedIndices = 0;
    }
}

void MarkBatcher::destroyAll() {
    for (auto& b : batches_) {
        if (b->vao) glDeleteVertexArrays(1, &b->vao);
        if (b->vbo) glDeleteBuffers(1, &b->vbo);
        if (b->ibo) glDeleteBuffers(1, &b->ibo);
    }
    batches_.clear();
}

}  // namespace engine::gles3
