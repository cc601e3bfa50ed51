/*
 * Keeps one platform window alive for the whole test process and turns what was drawn into pixels
 * the tests can check. The suite set-up creates the window on first use; reading back, looking up
 * a pixel and writing a PNG all take their size from it, so they need a successful set-up first.
 * The free functions build small meshes, materials and textures in memory and need no window.
 */
#include "render_fixture.h"

#include <GLES3/gl3.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <filesystem>

namespace e2e {

namespace {
// A function-local static, so the window is shared by the suites that derive from the fixture and
// lasts until the process exits.
std::unique_ptr<engine::SdlPlatform>& holder() {
    static std::unique_ptr<engine::SdlPlatform> p;
    return p;
}
}  // namespace

void RenderTest::SetUpTestSuite() {
    // A later suite reuses the window; after a failed creation the holder is still null, so the
    // next suite tries again.
    if (holder()) return;
    // Must come before the platform is created, since SDL picks its video driver when video
    // starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    engine::SdlOptions o;
    o.width = kWidth;
    o.height = kHeight;
    o.pacing = false;
    o.dataFolder = "/tmp";
    std::string error;
    holder() = engine::SdlPlatform::create(o, error);
    ASSERT_TRUE(holder()) << error;
}

// Left empty so that the window survives for the next suite.
void RenderTest::TearDownTestSuite() {}

engine::SdlPlatform* RenderTest::platform() { return holder().get(); }

std::vector<unsigned char> RenderTest::readBack() {
    const int w = platform()->screenWidth(), h = platform()->screenHeight();
    std::vector<unsigned char> raw(static_cast<std::size_t>(w) * h * 4), out(raw.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    // GL returns the bottom row first, so rows are copied in reverse: at height 240, output row 0
    // comes from raw row 239.
    for (int y = 0; y < h; ++y) std::copy_n(&raw[(h - 1 - y) * row], row, &out[y * row]);
    return out;
}

// Expects the top-down layout of readBack, with x and y inside the window; alpha is dropped.
Pixel RenderTest::at(const std::vector<unsigned char>& px, int x, int y) {
    const int w = platform()->screenWidth();
    const unsigned char* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
    return {p[0], p[1], p[2]};
}

void RenderTest::writePng(const std::vector<unsigned char>& px, const std::string& name) {
    const int w = platform()->screenWidth(), h = platform()->screenHeight();
    std::vector<unsigned char> opaque = px;
    // Framebuffer alpha would show as transparency in the PNG, so a copy is made opaque and the
    // caller's pixels stay as read.
    for (std::size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
    stbi_write_png((outputDir() + "/" + name).c_str(), w, h, 4, opaque.data(), w * 4);
}

engine::gles3::CameraView frontCamera() {
    engine::gles3::CameraView c;
    c.position = engine::Vec3(0.0f);
    c.fieldOfView = 60.0f;
    return c;
}

std::shared_ptr<engine::Mesh> makeCube(float s) {
    using engine::Vec3;
    auto m = std::make_shared<engine::Mesh>();
    const float h = s * 0.5f;
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    std::vector<std::uint32_t> tris;
    for (const Vec3& n : normals) {
        // Two axes of the face, chosen so that (u x v) points along n: counter-clockwise seen from outside.
        const Vec3 u = std::abs(n.y) > 0.5f ? Vec3(1, 0, 0) * n.y : Vec3(0, 1, 0);
        // For n = (0, 1, 0), u is (1, 0, 0) and v is (0, 0, -1). On the four side faces u points
        // up, so the picture's horizontal axis runs vertically there.
        const Vec3 v = glm::cross(n, u);
        // Faces share no vertices, because normals and uvs differ at the corners; the second face
        // starts at 4 and uses 4, 5, 6, 4, 6, 7.
        const auto base = static_cast<std::uint32_t>(m->vertices.size());
        const Vec3 c = n * h;
        const Vec3 corners[4] = {c - u * h - v * h, c + u * h - v * h, c + u * h + v * h, c - u * h + v * h};
        const engine::Vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        for (int i = 0; i < 4; ++i) {
            m->vertices.push_back(corners[i]);
            m->normals.push_back(n);
            m->uv.push_back(uvs[i]);
        }
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) tris.push_back(base + i);
    }
    m->submeshes.push_back(tris);
    return m;
}

std::shared_ptr<engine::Mesh> makeQuad(float s, bool towardsCamera) {
    auto m = std::make_shared<engine::Mesh>();
    const float h = s * 0.5f;
    const float nz = towardsCamera ? -1.0f : 1.0f;
    m->vertices = {{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}};
    m->normals.assign(4, engine::Vec3(0, 0, nz));
    m->uv = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    // (1,0,0) x (0,1,0) = +z: counter-clockwise seen from +z.
    if (towardsCamera) m->submeshes.push_back({0, 2, 1, 0, 3, 2});
    else m->submeshes.push_back({0, 1, 2, 0, 2, 3});
    return m;
}

std::shared_ptr<engine::Material> makeMaterial(engine::Vec4 color) {
    auto m = std::make_shared<engine::Material>();
    m->color = color;
    return m;
}

std::shared_ptr<engine::Texture> makeTexture(int w, int h, engine::Vec4 fill, engine::Vec4 border, int b) {
    auto t = std::make_shared<engine::Texture>();
    t->width = w;
    t->height = h;
    t->pixels.resize(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // With w = 16 and b = 4, columns 0 to 3 and 12 to 15 are border; b = 0 gives fill
            // only.
            const bool edge = x < b || y < b || x >= w - b || y >= h - b;
            const engine::Vec4 c = edge ? border : fill;
            unsigned char* p = &t->pixels[(static_cast<std::size_t>(y) * w + x) * 4];
            // Adding 0.5 rounds to nearest, so 0.5 becomes 128; components must lie in 0 to 1 to
            // fit a byte.
            for (int k = 0; k < 4; ++k) p[k] = static_cast<unsigned char>(c[k] * 255.0f + 0.5f);
        }
    return t;
}

std::string fontFile() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }

std::string outputDir() {
    const char* d = std::getenv("DRAGRACE_TEST_OUTPUT");
    std::string dir = d ? d : (std::filesystem::temp_directory_path() / "dragrace-render-tests").string();
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace e2e
