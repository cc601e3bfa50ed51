#pragma once
// Merges many small meshes that share one material (the tyre marks: a four-vertex quad per
// step and wheel) into one dynamic buffer per material, drawn with a single call. Marks are
// only ever added, so a frame whose list starts with last frame's list uploads just the new
// ones; any other change rebuilds the batch.
//
// A mark that carries on the quad its wheel laid before it (its first edge lies on the other's
// last edge) reuses that edge's two vertices, its texture coordinate along the track counted
// on by whole repeats: the same picture from half the vertices. Triangles of no area (the
// first quad of each track) are left out. The buffer holds what the marks' own shader reads:
// position, texture coordinate and a normal in bytes.
//
// A second, coarse index list draws each straight run of up to kRunQuads quads of a track as
// one quad. A chunk so far away that each of its quads looks under a pixel long is drawn from
// it: there the picture's whole length along the track falls within a pixel, so the texture
// is sampled at its one-texel level either way and the picture is the same.
#include <GLES3/gl3.h>

#include <cstdint>
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/render/gles3/gpu_cache.h"
#include "engine/render/gles3/scene_view.h"

namespace engine::gles3 {

struct MarkVertex {
    float px, py, pz, u, v;
    std::int8_t nx, ny, nz, pad;  // normalised to -1..1
};
static_assert(sizeof(MarkVertex) == 24, "MarkVertex is packed for the GPU");

class MarkBatcher {
public:
    // A material needs this many small meshes before it is batched.
    static constexpr int kMinBatch = 16;
    static constexpr std::size_t kMaxVertices = 32;  // "small"
    static constexpr int kChunkMarks = 256;
    // Texture repeats along one track before its vertices are laid afresh, which keeps the
    // coordinate small enough to sample exactly.
    static constexpr float kMaxRepeats = 32.0f;
    // How close (metres, per axis) a mark's first edge must lie to a track's last edge to join it.
    static constexpr float kJoinTolerance = 1e-4f;
    static constexpr int kRunQuads = 16;

    struct Batch {
        std::shared_ptr<Material> material;
        GLuint vao = 0, vbo = 0, ibo = 0;
        std::size_t vertexCapacity = 0, indexCapacity = 0;
        std::vector<MarkVertex> vertices;  // CPU copy, re-uploaded when the buffer grows
        std::vector<std::uint32_t> indices;
        std::vector<std::uint32_t> coarse;  // the same marks, straight runs as one quad
        GLuint coarseIbo = 0;
        std::size_t coarseCapacity = 0, uploadedCoarse = 0;
        std::size_t coarseChangedFrom = SIZE_MAX;  // a run grew: re-upload from here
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
            std::size_t firstCoarse = 0, coarseCount = 0;
            float longest = 0.0f;  // the longest quad along its track, metres
            int marks = 0;
            Vec3 lo{1e30f}, hi{-1e30f};
        };
        std::vector<Chunk> chunks;
        // The open ends of the tracks in the current chunk, newest last: the vertices of the
        // last edge (`left` continues a quad's vertex 0, `right` its vertex 1).
        struct TrackEnd {
            std::uint32_t left, right;
            std::size_t run = SIZE_MAX;  // where the track's last run lies in `coarse`
            int runQuads = 0;
            Vec3 runDirection{0.0f};
        };
        std::vector<TrackEnd> ends;
        bool repeats = true;  // the picture wraps, so tracks may share vertices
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
    std::vector<int> groupOf_;  // this frame's group of each item, -1 for none
    int rebuilds_ = 0;
};

}  // namespace engine::gles3
