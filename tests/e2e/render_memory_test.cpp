// Pictures read from asset files are held once: the renderer frees their pixels after the
// upload and reads the file again when it needs them (a lost context, a decal's coverage).
// Pictures made in code keep their pixels. A file gone by then is one log line. GUI pictures
// drawn smaller than their size leave out the mipmap levels the rasteriser does not pick.
#include <stb/stb_image_write.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/log.h"
#include "engine/render/gles3/decal_cover.h"
#include "engine/render/gles3/gles3_renderer.h"
#include "engine/render/gles3/gpu_cache.h"
#include "engine/render/gles3/gui_drawer.h"
#include "engine/render/gles3/scene_drawer.h"
#include "engine/resources/resources.h"
#include "render_fixture.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using engine::Log;
using engine::Resources;
using engine::Texture;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

class LoadedPictures : public RenderTest {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "dragrace-pictures-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        previous_ = Resources::roots();
        Resources::setRoots({root_});
        Log::clearCaptured();
    }
    void TearDown() override {
        Resources::setRoots(previous_);
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    // A w x h picture: the left half red, the right half green, rows below `clearRows` only
    // (the rows above are fully transparent when `clearRows` > 0).
    void writePicture(const std::string& name, int w, int h, int clearRows = 0) const {
        std::vector<unsigned char> px(static_cast<std::size_t>(w) * h * 4, 0);
        for (int y = clearRows; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                unsigned char* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
                p[x < w / 2 ? 0 : 1] = 255;
                p[3] = 255;
            }
        const fs::path file = fs::path(root_) / (name + ".png");
        fs::create_directories(file.parent_path());
        ASSERT_TRUE(stbi_write_png(file.c_str(), w, h, 4, px.data(), w * 4));
    }
    void removePicture(const std::string& name) const { fs::remove(fs::path(root_) / (name + ".png")); }

    // A cube showing `picture` in front of the camera.
    static engine::gles3::SceneView cubeView(const std::shared_ptr<Texture>& picture) {
        engine::gles3::SceneView v;
        v.cameras.push_back(frontCamera());
        v.settings.ambientColor = Vec3(1.0f);
        auto mat = makeMaterial(Vec4(1.0f));
        mat->unlit = true;
        mat->texture = picture;
        engine::gles3::DrawItem it;
        it.mesh = makeCube(1.0f);
        it.material = mat;
        it.model = glm::translate(engine::Mat4(1.0f), Vec3(0, 0, 2));
        v.items.push_back(it);
        return v;
    }
    static std::vector<unsigned char> frame(engine::Gles3Renderer& r, const engine::gles3::SceneView& v) {
        r.renderView(v, {}, fontFile(), kWidth, kHeight);
        return readBack();
    }

    std::string root_;
    std::vector<std::string> previous_;
};

TEST_F(LoadedPictures, DriverKeepsTheOnlyCopyAndTheFileGivesItBackAfterContextLoss) {
    writePicture("pictures/board", 16, 16);
    auto picture = Resources::load<Texture>("pictures/board");
    ASSERT_TRUE(picture && picture->hasPixels());
    EXPECT_TRUE(picture->reloadable);
    // The same picture made in code, which keeps its pixels, shows what the frame must be.
    auto kept = std::make_shared<Texture>(*picture);
    kept->reloadable = false;
    std::vector<unsigned char> expected;
    {
        engine::Gles3Renderer reference;
        expected = frame(reference, cubeView(kept));
    }
    EXPECT_TRUE(kept->hasPixels());
    // The cube's face shows the picture's halves one above the other.
    const Pixel red = at(expected, kWidth / 2, kHeight / 2 + 30), green = at(expected, kWidth / 2, kHeight / 2 - 30);
    ASSERT_GT(red.r, 200);
    ASSERT_LT(red.g, 50);
    ASSERT_GT(green.g, 200);
    ASSERT_LT(green.r, 50);

    engine::Gles3Renderer renderer;
    const auto view = cubeView(picture);
    EXPECT_EQ(frame(renderer, view), expected);
    EXPECT_FALSE(picture->hasPixels()) << "freed once the driver has its copy";
    EXPECT_EQ(picture->width, 16);
    EXPECT_EQ(picture->height, 16);
    EXPECT_EQ(frame(renderer, view), expected) << "later frames draw from the driver's copy";

    const int uploads = renderer.uploads();
    renderer.contextLost();
    EXPECT_EQ(frame(renderer, view), expected) << "read again from the file";
    EXPECT_GT(renderer.uploads(), uploads);
    EXPECT_FALSE(picture->hasPixels()) << "and freed again";
    EXPECT_EQ(Log::count(engine::LogLevel::Error), 0);
}

TEST_F(LoadedPictures, FileGoneAtContextLossIsOneLogLineAndDrawingGoesOn) {
    writePicture("pictures/board", 16, 16);
    auto picture = Resources::load<Texture>("pictures/board");
    ASSERT_TRUE(picture);
    engine::Gles3Renderer renderer;
    const auto view = cubeView(picture);
    const auto textured = frame(renderer, view);
    removePicture("pictures/board");
    renderer.contextLost();
    std::vector<unsigned char> last;
    for (int i = 0; i < 4; ++i) last = frame(renderer, view);
    EXPECT_EQ(Log::countContaining("cannot be read again"), 1) << "not tried again every frame";
    EXPECT_GT(renderer.stats().drawCalls, 0);
    // The cube is still drawn, plain white where its picture was.
    const Pixel p = at(last, kWidth / 2, kHeight / 2 + 30);
    EXPECT_GT(p.g, 200) << "white, not the red half";
    EXPECT_NE(last, textured);
}

// A body of two squares, one under the picture's clear top half and one under its painted
// bottom half (v grows downwards in the picture's rows).
std::shared_ptr<engine::Mesh> twoSquareBody() {
    auto m = std::make_shared<engine::Mesh>();
    const float vs[2][2] = {{0.05f, 0.3f}, {0.7f, 0.95f}};
    std::vector<std::uint32_t> tri;
    for (int k = 0; k < 2; ++k) {
        const auto base = static_cast<std::uint32_t>(m->vertices.size());
        const float x = static_cast<float>(k) * 2.0f;
        m->vertices.insert(m->vertices.end(), {Vec3(x, 0, 0), Vec3(x + 1, 0, 0), Vec3(x + 1, 1, 0), Vec3(x, 1, 0)});
        m->uv.insert(m->uv.end(), {Vec2(0.1f, vs[k][0]), Vec2(0.9f, vs[k][0]), Vec2(0.9f, vs[k][1]), Vec2(0.1f, vs[k][1])});
        tri.insert(tri.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    m->submeshes.push_back(tri);
    return m;
}

TEST_F(LoadedPictures, DecalCoverReadsAFreedPictureAgainOrCoversTheWholeBody) {
    writePicture("decals/half", 64, 64, 32);
    auto picture = Resources::load<Texture>("decals/half");
    ASSERT_TRUE(picture);
    picture->repeat = false;
    std::vector<std::uint8_t>().swap(picture->pixels);  // as the renderer leaves it
    const auto body = twoSquareBody();

    engine::gles3::DecalCover cover;
    const auto covered = cover.cover(body, 0, picture, Vec2(1.0f));
    ASSERT_TRUE(covered);
    ASSERT_NE(covered, body);
    EXPECT_EQ(covered->submeshes[0].size(), 6u) << "only the square under the painted half";
    for (const Vec2& uv : covered->uv) EXPECT_GT(uv.y, 0.5f);
    EXPECT_FALSE(picture->hasPixels()) << "read into a copy for the grid only";

    // With the file gone the picture cannot be judged: the whole body, one log line.
    removePicture("decals/half");
    picture->version++;
    engine::gles3::DecalCover fresh;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(fresh.cover(body, 0, picture, Vec2(1.0f)), body);
    EXPECT_EQ(Log::countContaining("cannot be read again"), 1);
}

// A picture with detail at every level: one-texel stripes, a checker of 8, a red quarter.
std::shared_ptr<Texture> detailedPicture(int w, int h) {
    auto t = std::make_shared<Texture>();
    t->width = w;
    t->height = h;
    t->pixels.resize(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &t->pixels[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = x < w / 2 && y < h / 2 ? 255 : static_cast<unsigned char>(x % 2 ? 200 : 20);
            p[1] = static_cast<unsigned char>(((x / 8 + y / 8) % 2) ? 230 : 30);
            p[2] = static_cast<unsigned char>(y * 255 / std::max(1, h - 1));
            p[3] = 255;
        }
    return t;
}

class FlatPictures : public LoadedPictures {
protected:
    // The picture drawn in `r` (turned by `degrees` about its centre) over black, by a cache
    // of its own; `wholeChainFirst` uploads every level first, as a 3-D surface would.
    std::vector<unsigned char> drawn(const std::shared_ptr<Texture>& picture, engine::Rect r, float degrees,
                                     engine::gles3::GpuCache& cache, bool wholeChainFirst) {
        engine::gles3::SceneDrawer scene{cache};
        engine::gles3::GuiDrawer gui{cache};
        if (wholeChainFirst) cache.texture(picture);
        engine::gles3::SceneView black;
        black.settings.skyBottom = Vec3(0.0f);
        engine::RenderStats stats;
        scene.draw(black, kWidth, kHeight, stats);
        engine::GuiRecord rec{engine::GuiRecord::Kind::Texture};
        rec.rect = rec.localRect = r;
        rec.texture = picture;
        rec.scaleMode = engine::ScaleMode::StretchToFill;
        const Vec3 pivot(r.x + r.width * 0.5f, r.y + r.height * 0.5f, 0.0f);
        rec.matrix = glm::translate(engine::Mat4(1.0f), pivot) *
                     glm::rotate(engine::Mat4(1.0f), glm::radians(degrees), Vec3(0, 0, 1)) *
                     glm::translate(engine::Mat4(1.0f), -pivot);
        gui.draw({rec}, fontFile(), "", kWidth, kHeight, stats);
        return readBack();
    }
};

TEST_F(FlatPictures, DrawnSmallerTheyLeaveOutTheFinerLevelsAndLookTheSame) {
    struct Case {
        float size, degrees;
        int level;  // the finest level sampling at that size picks
    } cases[] = {{256, 0, 0}, {200, 0, 0}, {128, 0, 1}, {100, 0, 1}, {60, 0, 2}, {128, 30, 1}, {90, 45, 1}, {20, 0, 4}};
    const auto picture = detailedPicture(256, 256);
    for (const Case& c : cases) {
        const engine::Rect r{10, 10, c.size, c.size};
        engine::gles3::GpuCache whole, flat;
        const auto expected = drawn(picture, r, c.degrees, whole, true);
        EXPECT_EQ(drawn(picture, r, c.degrees, flat, false), expected) << c.size << " at " << c.degrees << " degrees";
        EXPECT_EQ(engine::gles3::GpuCache::levelFor(256.0f / c.size), c.level) << c.size;
        // Each level left out takes three quarters of what is left.
        const double share = static_cast<double>(flat.textureBytes()) / static_cast<double>(whole.textureBytes());
        EXPECT_NEAR(share, std::pow(0.25, c.level), 0.01) << c.size;
    }
}

TEST_F(FlatPictures, DrawnLargerLaterTheFinerLevelsComeBackFromTheFile) {
    writePicture("gui/sign", 128, 64);
    auto picture = Resources::load<Texture>("gui/sign");
    ASSERT_TRUE(picture);
    auto kept = std::make_shared<Texture>(*picture);
    kept->reloadable = false;
    const engine::Rect small{10, 10, 32, 16}, large{10, 10, 128, 64};
    engine::gles3::GpuCache cache, reference;
    drawn(picture, small, 0, cache, false);
    const std::size_t smallBytes = cache.textureBytes();
    cache.releasePixels();
    ASSERT_FALSE(picture->hasPixels());
    EXPECT_EQ(drawn(picture, large, 0, cache, false), drawn(kept, large, 0, reference, true));
    EXPECT_GT(cache.textureBytes(), smallBytes * 8);
    // A 3-D surface needs every level too.
    cache.releasePixels();
    cache.texture(picture);
    EXPECT_EQ(cache.textureBytes(), reference.textureBytes());
    EXPECT_EQ(Log::count(engine::LogLevel::Error), 0);
}

}  // namespace
}  // namespace e2e
