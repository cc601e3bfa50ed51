// The low detail level's kept mirror view and the scaled 3-D view, drawn by the real renderer.
#include <cstdlib>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/gui/gui.h"
#include "engine/render/gles3/gles3_renderer.h"
#include "render_fixture.h"

namespace e2e {
namespace {

using engine::Mat4;
using engine::Vec3;
using engine::Vec4;

// The mirror's box in pixels (top-left origin): viewport x 0.25-0.75, y 0.7-0.95 (y up).
constexpr int kMx0 = 80, kMx1 = 240, kMy0 = 12, kMy1 = 72;

class DetailDrawing : public RenderTest {
protected:
    engine::Gles3Renderer renderer;

    // A red wall fills the view ahead; behind, seen by the mirror camera, a green cube that
    // stands at `behindX`.
    engine::gles3::SceneView scene(float behindX) {
        engine::gles3::SceneView v;
        v.cameras.push_back(frontCamera());
        engine::gles3::CameraView back = frontCamera();
        back.rotation = engine::Quat(0.0f, 0.0f, 1.0f, 0.0f);  // half a turn: looking along -z
        back.viewport = Vec4(0.25f, 0.7f, 0.5f, 0.25f);
        back.mirror = true;
        v.cameras.push_back(back);
        v.settings.skyTop = v.settings.skyBottom = Vec3(0.1f, 0.1f, 0.3f);
        v.settings.ambientColor = Vec3(1.0f);
        auto item = [&](Vec4 colour, float size, Vec3 at) {
            engine::gles3::DrawItem it;
            it.mesh = makeCube(size);
            it.material = makeMaterial(colour);
            it.material->glossiness = 0.0f;
            it.model = glm::translate(Mat4(1.0f), at);
            v.items.push_back(it);
        };
        item(Vec4(0.9f, 0.1f, 0.1f, 1.0f), 40.0f, Vec3(0, 0, 30));
        item(Vec4(0.1f, 0.9f, 0.1f, 1.0f), 1.0f, Vec3(behindX, 0, -4));
        return v;
    }
    std::vector<unsigned char> draw(const engine::gles3::SceneView& v, const std::vector<engine::GuiRecord>& gui = {}) {
        renderer.renderView(v, gui, fontFile(), kWidth, kHeight);
        return readBack();
    }
    // Largest channel difference inside (or, with `outside`, outside) the mirror's box.
    static int largest(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, bool outside) {
        int most = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const bool in = x >= kMx0 + 1 && x < kMx1 - 1 && y >= kMy0 + 1 && y < kMy1 - 1;
                const bool edge = x >= kMx0 - 1 && x <= kMx1 && y >= kMy0 - 1 && y <= kMy1;
                if (outside ? edge : !in) continue;
                const Pixel p = at(a, x, y), q = at(b, x, y);
                most = std::max({most, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
            }
        return most;
    }
    static int redPixelsInMirror(const std::vector<unsigned char>& px) {
        int n = 0;
        for (int y = kMy0 + 1; y < kMy1 - 1; ++y)
            for (int x = kMx0 + 1; x < kMx1 - 1; ++x)
                if (at(px, x, y).r > 150 && at(px, x, y).g < 80) ++n;
        return n;
    }
};

TEST_F(DetailDrawing, LowKeepsTheMirrorViewForTwoFramesAndNeverShowsTheViewAhead) {
    const float positions[] = {-1.2f, 0.0f, 1.2f, 0.6f, -0.6f};
    std::vector<std::vector<unsigned char>> high, low;
    renderer.setDetail(engine::DetailLevel::High);
    for (float x : positions) high.push_back(draw(scene(x)));
    renderer.setDetail(engine::DetailLevel::Low);
    for (float x : positions) low.push_back(draw(scene(x)));
    writePng(high[1], "detail_high.png");
    writePng(low[1], "detail_low_kept.png");
    ASSERT_GT(largest(high[0], high[1], false), 100);  // the cube moves in the mirror
    for (std::size_t k = 0; k < low.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_LE(largest(low[k], high[k], true), 2);  // the view ahead is drawn in every frame
        EXPECT_EQ(redPixelsInMirror(low[k]), 0);
        // Drawn in frames 0 and 3, kept from frame 0 in frames 1 and 2 and from 3 in 4.
        const std::size_t drawn = k < 3 ? 0 : 3;
        EXPECT_LE(largest(low[k], high[drawn], false), 2);
    }
    // Back at high, the mirror is drawn again in every frame.
    renderer.setDetail(engine::DetailLevel::High);
    EXPECT_LE(largest(draw(scene(positions[1])), high[1], false), 2);
}

TEST_F(DetailDrawing, AScaledViewCoversTheWindowAndTheGuiStaysSharp) {
    engine::gles3::SceneView v = scene(0.0f);
    v.cameras.resize(1);
    // The wall far, off the middle: a square up and to one side, so that a mirrored or
    // upside-down stretch shows.
    v.items[0].model = glm::translate(Mat4(1.0f), Vec3(10, 5, 100));
    engine::GuiRecord quad{};
    quad.kind = engine::GuiRecord::Kind::Texture;
    quad.rect = quad.localRect = {101.0f, 31.0f, 40.0f, 40.0f};
    quad.texture = makeTexture(8, 8, Vec4(1.0f), Vec4(1.0f), 0);
    const auto full = draw(v, {quad});
    renderer.setViewScale(0.5f);
    const auto half = draw(v, {quad});
    renderer.setViewScale(1.0f);
    EXPECT_LE(largest(draw(v, {quad}), full, false), 0);  // back to full resolution
    writePng(half, "detail_scaled.png");
    struct Box {
        int n = 0, x0 = kWidth, x1 = -1, y0 = kHeight, y1 = -1;
    };
    auto reds = [](const std::vector<unsigned char>& px) {
        Box b;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (at(px, x, y).r > 150 && at(px, x, y).g < 80) {
                    ++b.n;
                    b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
                    b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
                }
        return b;
    };
    const Box f = reds(full), h = reds(half);
    ASSERT_GT(f.n, 1000);
    ASSERT_LT(f.x1, kWidth - 1);  // the square lies inside the window, off its middle
    ASSERT_GT(f.y0, 0);
    ASSERT_GT(std::abs((f.x0 + f.x1) - kWidth), 20);
    ASSERT_GT(std::abs((f.y0 + f.y1) - kHeight), 20);
    EXPECT_NEAR(h.n, f.n, f.n / 10);  // the same square, stretched back to size and place
    EXPECT_NEAR(h.x0, f.x0, 2);
    EXPECT_NEAR(h.x1, f.x1, 2);
    EXPECT_NEAR(h.y0, f.y0, 2);
    EXPECT_NEAR(h.y1, f.y1, 2);
    // The GUI's picture is drawn at full size on top: its edges as sharp as ever.
    for (int y = 35; y < 67; y += 8) {
        EXPECT_GT(at(half, 102, y).g, 240) << y;
        EXPECT_LT(at(half, 99, y).g, 120) << y;
        EXPECT_GT(at(half, 139, y).g, 240) << y;
        EXPECT_LT(at(half, 142, y).g, 120) << y;
    }
}

}  // namespace
}  // namespace e2e
