// The post-process edge filter: a hard diagonal edge comes out softened, a flat area as it was.
#include <cstdlib>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/gles3/gles3_renderer.h"
#include "render_fixture.h"

namespace e2e {
namespace {

using engine::Mat4;
using engine::Vec3;
using engine::Vec4;

class EdgeFilterDrawing : public RenderTest {
protected:
    engine::Gles3Renderer renderer;

    // A light square turned 30 degrees over a dark flat sky: its sides are hard diagonal edges.
    std::vector<unsigned char> draw(bool filtered) {
        engine::gles3::SceneView v;
        v.cameras.push_back(frontCamera());
        v.settings.skyTop = v.settings.skyBottom = Vec3(0.1f, 0.1f, 0.2f);
        v.settings.ambientColor = Vec3(1.0f);
        auto mat = makeMaterial(Vec4(0.9f, 0.9f, 0.8f, 1.0f));
        mat->glossiness = 0.0f;
        engine::gles3::DrawItem it;
        it.mesh = makeQuad(2.0f, true);
        it.material = mat;
        it.model = glm::translate(Mat4(1.0f), Vec3(0, 0, 4)) * glm::rotate(Mat4(1.0f), glm::radians(30.0f), Vec3(0, 0, 1));
        v.items.push_back(it);
        renderer.setEdgeFilter(filtered);
        renderer.renderView(v, {}, fontFile(), kWidth, kHeight);
        return readBack();
    }
};

TEST_F(EdgeFilterDrawing, SoftensAHardDiagonalEdgeAndLeavesFlatAreasAlone) {
    const auto sharp = draw(false), soft = draw(true);
    writePng(sharp, "edge_sharp.png");
    writePng(soft, "edge_filtered.png");
    const int dark = at(sharp, 4, 4).g, light = at(sharp, kWidth / 2, kHeight / 2).g;
    ASSERT_GT(light - dark, 150);
    // Pixels well between the two sides' values: along the edges only where filtered.
    auto between = [&](const std::vector<unsigned char>& px) {
        int n = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const int g = at(px, x, y).g;
                if (g > dark + (light - dark) / 5 && g < light - (light - dark) / 5) ++n;
            }
        return n;
    };
    EXPECT_LT(between(sharp), 10);
    EXPECT_GT(between(soft), 200);
    // Every pixel whose 5x5 neighbourhood is flat (inside the square, out in the sky) comes
    // through unchanged.
    auto flat = [&](int x, int y) {
        const int g = at(sharp, x, y).g;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (std::abs(at(sharp, x + dx, y + dy).g - g) > 2) return false;
        return true;
    };
    int flats = 0, changed = 0;
    for (int y = 2; y < kHeight - 2; ++y)
        for (int x = 2; x < kWidth - 2; ++x)
            if (flat(x, y)) {
                ++flats;
                const Pixel a = at(sharp, x, y), b = at(soft, x, y);
                if (a.r != b.r || a.g != b.g || a.b != b.b) ++changed;
            }
    EXPECT_GT(flats, kWidth * kHeight / 2);
    EXPECT_EQ(changed, 0);
}

}  // namespace
}  // namespace e2e
