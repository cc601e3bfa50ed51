// A decal over an opaque body drawn in the body's own pass looks as the decal blended over the
// body in a pass of its own, and costs no triangles of its own.
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/gles3/gpu_cache.h"
#include "engine/render/gles3/scene_drawer.h"
#include "render_fixture.h"

namespace e2e {
namespace {

using engine::Mat4;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;
using engine::gles3::DrawItem;
using engine::gles3::SceneView;

int largestDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    int worst = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
    return worst;
}

// A round body like a car's roof: a sphere of 32 x 16, its picture wrapped once around.
std::shared_ptr<engine::Mesh> sphere() {
    auto m = std::make_shared<engine::Mesh>();
    constexpr int seg = 32, rings = 16;
    for (int i = 0; i <= rings; ++i)
        for (int j = 0; j <= seg; ++j) {
            const float t = 3.14159265f * i / rings, a = 2.0f * 3.14159265f * j / seg;
            const Vec3 n(std::sin(t) * std::cos(a), std::cos(t), std::sin(t) * std::sin(a));
            m->vertices.push_back(n * 1.4f);
            m->normals.push_back(n);
            m->uv.emplace_back(static_cast<float>(j) / seg, static_cast<float>(i) / rings);
        }
    std::vector<std::uint32_t> tris;
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < seg; ++j) {
            const std::uint32_t a = i * (seg + 1) + j, b = a + seg + 1;
            tris.insert(tris.end(), {a, a + 1, b, a + 1, b + 1, b});
        }
    m->submeshes.push_back(tris);
    return m;
}

// Bands along the picture (rings round the sphere): opaque, half clear, a faint one, the rest
// too clear to draw (1/255, under the 0.004 both ways drop). Nothing is wholly clear, so the
// decal drawn in a pass of its own goes over the whole body too (decal_cover.h): where it is
// trimmed to what its picture paints, the smallest mipmap pictures' bleed at the edges goes.
std::shared_ptr<engine::Texture> stripes() {
    auto t = std::make_shared<engine::Texture>();
    t->width = t->height = 64;
    t->pixels.assign(64 * 64 * 4, 0);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            unsigned char* p = &t->pixels[(static_cast<std::size_t>(y) * 64 + x) * 4];
            const int band = y / 8;
            p[0] = 250, p[1] = static_cast<unsigned char>(40 * band), p[2] = 30;
            p[3] = band == 1 ? 255 : band == 3 ? 128 : band == 5 ? 20 : 1;
        }
    return t;
}

class DecalPass : public RenderTest {
protected:
    struct Drawn {
        std::vector<unsigned char> pixels;
        engine::RenderStats stats;
    };
    static Drawn draw(const SceneView& v) {
        engine::gles3::GpuCache cache;
        engine::gles3::SceneDrawer scene(cache);
        Drawn d;
        scene.draw(v, kWidth, kHeight, d.stats);
        d.pixels = readBack();
        return d;
    }
};

TEST_F(DecalPass, ADecalDrawnInItsBodysPassLooksAsDrawnOverIt) {
    struct Case {
        bool pictured;       // a body with a picture of its own
        bool unlitDecal;
        float decalReflect;  // the decal's sheen, the body's is 0.4
        bool mirror;
        const char* picture;
    } cases[] = {{false, false, 0.2f, false, "decal_one_pass.png"},
                 {true, true, 0.0f, false, "decal_one_pass_pictured_body.png"},
                 {false, false, 0.6f, true, "decal_one_pass_mirror.png"}};
    auto body = sphere();
    for (const Case& k : cases) {
        auto paint = makeMaterial(Vec4(0.92f, 0.9f, 0.88f, 1));  // white paint: highlights clip
        paint->glossiness = 0.8f;
        paint->reflectivity = 0.4f;
        if (k.pictured) paint->texture = makeTexture(8, 8, Vec4(0.7f, 0.8f, 1, 1), Vec4(0.3f, 0.3f, 0.4f, 1), 2);
        auto decal = makeMaterial(Vec4(0.9f, 1.0f, 0.8f, 0.9f));
        decal->blend = engine::Material::Blend::Alpha;
        decal->texture = stripes();
        decal->tiling = Vec2(2.0f, 1.0f);
        decal->glossiness = 0.2f;
        decal->reflectivity = k.decalReflect;
        decal->unlit = k.unlitDecal;
        auto view = [&](bool withDecal, bool apart) {
            SceneView v;
            v.settings.skyTop = Vec3(0.2f, 0.3f, 0.9f);
            v.settings.skyBottom = Vec3(0.9f, 0.8f, 0.6f);
            v.settings.ambientColor = Vec3(0.3f);
            v.settings.fogColor = Vec3(0.8f);
            v.settings.fogDensity = 0.02f;
            v.sun = engine::gles3::SunLight{Vec3(-0.4f, -0.6f, 0.7f), Vec3(1.0f, 0.95f, 0.9f), 1.3f};
            v.cameras.push_back(frontCamera());
            v.cameras[0].mirror = k.mirror;
            DrawItem b;
            b.mesh = body;
            b.material = paint;
            b.model = glm::rotate(glm::translate(Mat4(1.0f), Vec3(0.2f, 0, 4)), 0.7f, Vec3(0.2f, 1, 0.1f));
            v.items.push_back(b);
            if (withDecal) {
                DrawItem d = b;
                d.material = decal;
                d.overlay = true;
                // Over a copy of the body's mesh it is not the body's own decal: a pass of its own.
                if (apart) d.mesh = std::make_shared<engine::Mesh>(*body);
                v.items.push_back(d);
            }
            return v;
        };
        const Drawn one = draw(view(true, false));
        const Drawn two = draw(view(true, true));
        const Drawn bare = draw(view(false, false));
        writePng(one.pixels, k.picture);
        EXPECT_LE(largestDifference(one.pixels, two.pixels), 2) << k.picture;
        EXPECT_GT(largestDifference(one.pixels, bare.pixels), 80) << k.picture;  // the stripes show
        // The body's triangles only, in as many calls as the body alone.
        EXPECT_EQ(one.stats.triangles, bare.stats.triangles) << k.picture;
        EXPECT_EQ(one.stats.drawCalls, bare.stats.drawCalls) << k.picture;
        EXPECT_GT(two.stats.triangles, bare.stats.triangles) << k.picture;
    }
}

}  // namespace
}  // namespace e2e
