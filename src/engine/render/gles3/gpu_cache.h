#pragma once
// GL copies of meshes and textures, uploaded on first use and again when the source's
// `version` changes. Entries whose source is gone are freed by sweep(). After a context
// loss, forgetAll() drops every GL name so that everything is uploaded again.
// A picture read from an asset file holds its pixels twice once uploaded (ours and the
// driver's); releasePixels() frees ours at the end of the frame that uploaded it, and they
// are read again from the file when the picture must be uploaded anew.
#include <GLES3/gl3.h>

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {
class Mesh;
class Texture;
}  // namespace engine

namespace engine::gles3 {

struct GpuMesh {
    GLuint vao = 0, vbo = 0, colorVbo = 0, ibo = 0;
    struct Range {
        GLsizei first = 0;  // index offset
        GLsizei count = 0;
    };
    std::vector<Range> submeshes;
    bool hasColors = false;
    float boundsMin[3] = {0, 0, 0}, boundsMax[3] = {0, 0, 0};  // in the mesh's own frame
};

// Where a picture can be seen: per row of its full size, the first and last column with any
// alpha (first > last: a clear row), found when it is uploaded. Lets flat pictures and
// particles be drawn over their visible part only.
struct PictureOutline {
    std::vector<std::int16_t> first, last;  // per row, top to bottom
    // The largest alpha (0-255) its finest level's filtered samples can have at a distance
    // from its centre or farther: entry i for i / kRings of the half diagonal, in half sizes.
    static constexpr int kRings = 64;
    std::array<std::uint8_t, kRings> alphaBeyond{};
};

class GpuCache {
public:
    ~GpuCache();
    // nullptr for an empty mesh.
    const GpuMesh* mesh(const std::shared_ptr<Mesh>& mesh);
    // 0 when the texture is empty; a white texture is `white()`.
    GLuint texture(const std::shared_ptr<Texture>& texture);
    // The same for a picture drawn flat on the screen at most `shrink` times smaller than its
    // own size (texels per pixel): the mipmap levels finer than the one the rasteriser picks
    // there are left out. Drawn larger later, it is uploaded again with what it then needs.
    GLuint flatTexture(const std::shared_ptr<Texture>& texture, float shrink);
    // The finest mipmap level that sampling at `shrink` texels per pixel uses (nearest level).
    static int levelFor(float shrink);
    // The outline of an uploaded picture, with the finest level its GL copy holds; null when
    // not uploaded.
    const PictureOutline* outline(const std::shared_ptr<Texture>& texture, int* skipped = nullptr) const;
    // Bytes of picture memory the GL copies hold (every uploaded level).
    std::size_t textureBytes() const;
    GLuint white();
    // Frees the CPU pixels of the reloadable pictures uploaded since the last call (the
    // frame's other readers, such as the decal cover, have had them by then).
    void releasePixels();
    // Frees GL copies of meshes and textures nobody holds any more.
    void sweep();
    void forgetAll();  // the context is gone: drop names without deleting them
    void destroyAll();
    int uploads() const { return uploads_; }

private:
    struct MeshEntry {
        std::weak_ptr<Mesh> source;
        unsigned version = 0;
        GpuMesh gpu;
    };
    struct TextureEntry {
        std::weak_ptr<Texture> source;
        unsigned version = 0;
        GLuint name = 0;
        unsigned failedVersion = 0;  // its pixels could not be read again: not retried
        int skipped = 0;             // finest levels left out (flat pictures)
        std::size_t bytes = 0;
        PictureOutline outline;
    };
    GLuint flatTexture(const std::shared_ptr<Texture>& tex, float shrink, bool wholeChain);
    GLuint upload(const std::shared_ptr<Texture>& tex, int skip);
    static void upload(const Mesh& m, GpuMesh& g);
    static void release(GpuMesh& g);
    std::unordered_map<const Mesh*, MeshEntry> meshes_;
    std::unordered_map<const Texture*, TextureEntry> textures_;
    std::vector<std::weak_ptr<Texture>> uploadedPixels_;  // freed by releasePixels()
    GLuint white_ = 0;
    int uploads_ = 0;
};

// Interleaved vertex of the 3-D shaders: position, normal, uv.
struct Vertex {
    float px, py, pz, nx, ny, nz, u, v;
};
// Uploads an RGBA8 picture with its mipmap chain to the bound 2-D texture, leaving out the
// `skip` finest levels (level `skip` becomes level 0). Returns the bytes uploaded.
std::size_t uploadWithMipmaps(int width, int height, const std::uint8_t* pixels, int skip = 0);
// Binds attributes 0..2 of the interleaved Vertex layout on the bound VAO and ARRAY_BUFFER.
void bindVertexLayout();

}  // namespace engine::gles3
