#pragma once
// Merges many small meshes that share one material (the tyre marks: a four-vertex quad per
// step and wheel) into one dynamic buffer per material, drawn with a single call. Marks are
// only ever added, so a frame whose list starts with last frame's list uploads just the new
// ones; any other change rebuilds the batch.
#include <GLES3/gl3.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/gles3/gpu_cache.h"
#include "engine/render/gles3/scene_view.h"

namespace engine::gles3 {

class MarkBatcher {
public:
    // A material needs this many small meshes before it is batched.
    static constexpr int kMinBatch = 16;
    static constexpr std::size_t kMaxVertices = 32;  // "small"
    static constexpr int kChunkMarks = 256;

    struct Batch {
        std::shared_ptr<Material> material;
        GLuint vao = 0, vbo = 0, ibo = 0;
        std::size_t vertexCapacity = 0, indexCapacity = 0;
        std::vector<Vertex> vertices;         // CPU copy, re-uploaded when the buffer grows
        std::vector<std::uint32_t> indices;
        struct Entry {
            const Mesh* mesh;
            unsigned version;
            Mat4 model;
        };
        std::vector<Entry> entries;
        // Runs of kChunkMarks consecutive marks (laid one after another, so close together)
        // with their world bounds: a camera draws only the runs it can see.
        struct Chunk {
            std::size_t firstIndex = 0, indexCount = 0;
            int marks = 0;
            Vec3 lo{1e30f}, hi{-1e30f};
        };
        std::vector<Chunk> chunks;
        int unusedFrames = 0;
        std::size_t uploadedVertices = 0, uploadedIndices = 0;
        bool usedThisFrame = false;
    };

    ~MarkBatcher();
    // Takes the batchable items out of `items` (into this frame's batches); `rest` receives the others.
    void prepare(const std::vector<DrawItem>& items, std::vector<const DrawItem*>& rest);
    const std::vector<std::unique_ptr<Batch>>& batches() const { return batches_; }
    void forgetAll();
    void destroyAll();
    int rebuilds() const { return rebuilds_; }

private:
    Batch& batchFor(const std::shared_ptr<Material>& m);
    void fill(Batch& b, const std::vector<const DrawItem*>& members);
    static void append(Batch& b, const DrawItem& item);
    static void upload(Batch& b);
    std::vector<std::unique_ptr<Batch>> batches_;
    struct Group {  // this frame's small meshes of one material
        const Material* material;
        std::vector<const DrawItem*> members;
    };
    std::vector<Group> groups_;
    int rebuilds_ = 0;
};

}  // namespace engine::gles3
