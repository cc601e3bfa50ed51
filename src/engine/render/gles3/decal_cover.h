#pragma once
// A decal is a see-through picture laid over a whole body mesh, mostly clear (stripes,
// numbers). Drawing the whole body again for it costs its vertices and every covered pixel.
// DecalCover keeps, per body mesh and decal picture, the body's triangles whose picture area
// is not wholly clear, as a mesh of their own: same vertices, so the same depths as the body.
// Which parts of a picture are clear comes from a coarse grid of its alpha, widened by one
// cell so that filtering and the smaller mipmap pictures near a painted part keep it. The grid
// is made in the frame that first shows the decal, before the renderer frees the picture's
// pixels; later it reads them again from the file if it must.
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/scene/transform.h"

namespace engine {
class Mesh;
class Texture;
}  // namespace engine

namespace engine::gles3 {

class DecalCover {
public:
    static constexpr int kGrid = 64;  // cells across the picture

    // The triangles of `submesh` that the picture paints; nullptr when it paints none of them.
    // `mesh` itself when the picture cannot be judged (no picture: a plain colour everywhere).
    std::shared_ptr<Mesh> cover(const std::shared_ptr<Mesh>& mesh, int submesh,
                                const std::shared_ptr<Texture>& picture, Vec2 tiling);
    // Forgets entries whose mesh or picture is gone.
    void sweep();
    int builds() const { return builds_; }

private:
    struct Grid {
        std::weak_ptr<Texture> source;
        unsigned version = 0;
        std::vector<char> painted;  // kGrid x kGrid, widened
        bool any = false;
        bool judged = true;  // false: the pixels could not be read (not tried again)
    };
    struct Entry {
        std::weak_ptr<Mesh> source;
        unsigned version = 0;
        std::weak_ptr<Texture> picture;
        unsigned pictureVersion = 0;
        int submesh = 0;
        Vec2 tiling{1.0f};
        std::shared_ptr<Mesh> covered;
    };
    // nullptr when the picture's pixels are gone and cannot be read again.
    const Grid* grid(const std::shared_ptr<Texture>& picture);
    std::shared_ptr<Mesh> build(const Mesh& mesh, int submesh, const Grid& g, bool repeat, Vec2 tiling);
    std::unordered_map<const Texture*, Grid> grids_;
    std::unordered_map<const Mesh*, std::vector<Entry>> entries_;
    int builds_ = 0;
};

}  // namespace engine::gles3
