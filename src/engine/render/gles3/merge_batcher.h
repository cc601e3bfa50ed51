#pragma once
// Merges the opaque meshes that share one world matrix (a track's scenery, the rigid parts of
// a car body) into one buffer with one index range per texture, so that such a group costs a
// draw call per texture instead of one per submesh. Material colour, tiling, gloss, sheen,
// unlit and probe lighting go into the vertices; the group keeps its matrix as a uniform, so
// a car that drives away keeps its buffer. The vertices stay in the meshes' own frame, so a
// decal drawn over a merged body meets exactly the same depths.
//
// A group is rebuilt only when its members change (an object shown or hidden, a mesh edited).
// A material whose colour or other surface values change while drawn (the paint being chosen),
// a mesh edited while drawn, and a mesh shown or hidden while the rest of its group stays (a
// start tree's lamp in the street's group), are left out of merging from then on and drawn on
// their own.
#include <GLES3/gl3.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/render/gles3/scene_view.h"

namespace engine {
class Texture;
}

namespace engine::gles3 {

// Vertex of a merged buffer: position, normal, uv, colour, and the surface values
// (gloss, reflectivity, unlit, light probe) that are uniforms for a mesh drawn on its own.
struct MergedVertex {
    float px, py, pz, nx, ny, nz, u, v;
    float r, g, b, a;
    float gloss, reflect, unlit, probe;
};

class MergeBatcher {
public:
    struct Range {
        std::shared_ptr<Texture> texture;
        bool doubleSided = false;
        GLsizei first = 0, count = 0;  // indices
        int members = 0;
        // For a group split into pieces (merge_pieces.h), per level of detail (0: as made;
        // only level 0 for a range with a picture): where each piece's triangles start, one
        // more entry than pieces. Empty for a group kept whole.
        std::vector<std::vector<GLsizei>> pieceStart;
    };
    struct Member {
        std::shared_ptr<Mesh> mesh;  // held, so that a freed mesh's address is never mistaken for it
        unsigned version = 0;
        int submesh = 0;
        const Material* material = nullptr;
        bool lightProbe = false;
    };
    struct Group {
        std::vector<Member> members;
        std::size_t hash = 0;
        Mat4 model{1.0f};
        GLuint vao = 0, vbo = 0, ibo = 0;
        std::vector<Range> ranges;
        Vec3 boundsMin{0.0f}, boundsMax{0.0f};  // in the group's frame
        std::vector<Vec3> pieceMin, pieceMax;   // the pieces' boxes, in the group's frame
        int triangles = 0;
        bool sheen = false;  // some member reflects the sky
        int unusedFrames = 0;
        bool usedThisFrame = false, usedLastFrame = false;
    };

    ~MergeBatcher();
    // Sorts this frame's opaque items into merged groups (groups()) and items drawn on their
    // own (`singles`, in the order given).
    void prepare(const std::vector<const DrawItem*>& opaque, std::vector<const DrawItem*>& singles);
    const std::vector<Group*>& groups() const { return frameGroups_; }
    void forgetAll();  // context lost: drop GL names without deleting them
    void destroyAll();
    int builds() const { return builds_; }

private:
    struct Surface {  // what a material puts into the vertices
        Vec4 color{1.0f};
        const Texture* texture = nullptr;
        Vec2 tiling{1.0f};
        float gloss = 0, reflect = 0;
        bool unlit = false, doubleSided = false;
        bool operator==(const Surface&) const = default;
    };
    bool mergeable(const DrawItem& it);
    static std::size_t hashOf(const std::vector<const DrawItem*>& items);
    Group* find(const std::vector<const DrawItem*>& items, std::size_t hash);
    // Where a few members of last frame's group with the same matrix came or went, those are
    // left out of merging from then on (moved to `singles`), so that the rest keeps its buffer.
    bool leaveOutComers(std::vector<const DrawItem*>& items, std::vector<const DrawItem*>& singles);
    void build(Group& g, const std::vector<const DrawItem*>& items);
    static void release(Group& g);
    void evict();

    std::vector<std::unique_ptr<Group>> groups_;
    std::vector<Group*> frameGroups_;
    // Last seen surface of each material and version of each mesh; what changes is volatile.
    std::unordered_map<const Material*, Surface> surfaces_;
    std::unordered_map<const Mesh*, unsigned> versions_;
    std::unordered_set<const void*> volatile_;
    // This frame's items by world matrix.
    std::vector<std::pair<const Mat4*, std::vector<const DrawItem*>>> byMatrix_;
    std::size_t usedLists_ = 0;
    std::unordered_map<std::size_t, std::size_t> listOf_;  // kept between frames: no allocation per frame
    std::vector<Group*> unused_;
    int builds_ = 0;
};

}  // namespace engine::gles3
