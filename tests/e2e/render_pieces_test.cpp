// A long merged street split into pieces along its length: a camera draws only the pieces its
// view reaches, and the picture is the one the street gives drawn whole.
#include <algorithm>
#include <array>
#include <random>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/gles3/gpu_cache.h"
#include "engine/render/gles3/merge_pieces.h"
#include "engine/render/gles3/scene_drawer.h"
#include "render_fixture.h"

namespace e2e {
namespace {

using engine::Mat4;
using engine::Quat;
using engine::Vec3;
using engine::Vec4;
using engine::gles3::DrawItem;
using engine::gles3::MergeBatcher;
using engine::gles3::MergedVertex;
using engine::gles3::SceneView;

int largestDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    int worst = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
    return worst;
}

class Pieces : public RenderTest {
protected:
    // A street from `from` to `to` metres along the camera's view: posts on both sides every
    // 4 m (small: short pieces), a wall block every 20 m (long pieces), one road quad along the
    // whole street (the piece at the front). Every item has the identity matrix: one group.
    // `apart`: each item with a texture of its own, so that nothing merges (drawn one by one).
    static SceneView street(bool apart, float from = -60.0f, float to = 100.0f) {
        SceneView v;
        v.settings.skyTop = Vec3(0.2f, 0.3f, 0.9f);
        v.settings.skyBottom = Vec3(0.9f, 0.8f, 0.6f);
        v.settings.ambientColor = Vec3(0.35f);
        v.settings.fogColor = Vec3(0.8f, 0.75f, 0.7f);
        v.settings.fogDensity = 0.004f;
        v.sun = engine::gles3::SunLight{Vec3(0.3f, -0.8f, 0.5f), Vec3(1.0f), 0.8f};
        const std::array<std::shared_ptr<engine::Material>, 3> mats{makeMaterial(Vec4(0.8f, 0.2f, 0.1f, 1)),
                                                                   makeMaterial(Vec4(0.2f, 0.7f, 0.3f, 1)),
                                                                   makeMaterial(Vec4(0.4f, 0.4f, 0.45f, 1))};
        auto add = [&](std::shared_ptr<engine::Mesh> mesh, int mat) {
            DrawItem it;
            it.mesh = std::move(mesh);
            it.material = mats[mat];
            if (apart) {
                it.material = std::make_shared<engine::Material>(*mats[mat]);
                it.material->texture = makeTexture(1, 1, Vec4(1), Vec4(1), 0);
            }
            v.items.push_back(it);
        };
        // Two boxes, one on the other (over the tyre marks' 32 vertices: not batched as marks).
        auto box = [](Vec3 centre, Vec3 half) {
            auto m = makeCube(2.0f);
            const std::size_t n = m->vertices.size();
            auto& tris = m->submeshes[0];
            const std::size_t t = tris.size();
            for (std::size_t i = 0; i < t; ++i) tris.push_back(tris[i] + static_cast<std::uint32_t>(n));
            for (std::size_t i = 0; i < n; ++i) {
                m->normals.push_back(m->normals[i]);
                m->uv.push_back(m->uv[i]);
                m->vertices.push_back(centre + m->vertices[i] * half * Vec3(1, 0.5f, 1) + Vec3(0, 0.5f * half.y, 0));
                m->vertices[i] = centre + m->vertices[i] * half * Vec3(1, 0.5f, 1) - Vec3(0, 0.5f * half.y, 0);
            }
            return m;
        };
        for (float z = from; z < to; z += 4.0f)
            for (float side : {-1.0f, 1.0f}) add(box(Vec3(side * 3.0f, 0.5f, z), Vec3(0.3f, 1.5f, 0.3f)), z > 0 ? 0 : 1);
        for (float z = from; z < to; z += 20.0f)
            for (float side : {-1.0f, 1.0f}) add(box(Vec3(side * 9.0f, 4.0f, z), Vec3(2.0f, 5.0f, 9.0f)), 2);
        auto road = std::make_shared<engine::Mesh>();
        road->vertices = {{4, -1, from}, {-4, -1, from}, {-4, -1, to}, {4, -1, to}};
        road->normals.assign(4, Vec3(0, 1, 0));
        road->uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        road->submeshes.push_back({0, 1, 2, 2, 3, 0});
        add(road, 2);
        return v;
    }
    // The street from the camera looking ahead, and a view back over its own rectangle.
    static void cameras(SceneView& v, bool back) {
        v.cameras.push_back(frontCamera());
        if (back) {
            engine::gles3::CameraView c = frontCamera();
            c.rotation = glm::angleAxis(glm::radians(180.0f), Vec3(0, 1, 0));
            c.viewport = Vec4(0.3f, 0.75f, 0.4f, 0.22f);
            c.depth = 1;
            c.mirror = true;
            c.farClip = 600.0f;
            v.cameras.push_back(c);
        }
    }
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
    static int triangles(const SceneView& v) {
        int n = 0;
        for (const DrawItem& it : v.items) n += static_cast<int>(it.mesh->submeshes[0].size() / 3);
        return n;
    }
};

TEST_F(Pieces, AStreetInPiecesDrawsOnlyWhatEachViewReachesAndLooksAsDrawnWhole) {
    struct Case {
        bool back;
        const char* picture;
    } cases[] = {{false, "street_pieces.png"}, {true, "street_pieces_with_mirror.png"}};
    for (const Case& k : cases) {
        SceneView merged = street(false), apart = street(true);
        cameras(merged, k.back);
        cameras(apart, k.back);
        const Drawn pieces = draw(merged);
        const Drawn whole = draw(apart);  // each item on its own, each culled on its own
        writePng(pieces.pixels, k.picture);
        EXPECT_LE(largestDifference(pieces.pixels, whole.pixels), 2) << k.picture;

        // Of the street's 2 306 triangles, the 60 m behind the camera (37 %) are not drawn
        // ahead; looking back, the 100 m ahead are not drawn either. Nothing is far enough
        // to be drawn coarse: the same triangles as item by item.
        const int all = triangles(merged);
        if (!k.back) {
            EXPECT_LT(pieces.stats.triangles, all * 70 / 100);
            EXPECT_GE(pieces.stats.triangles, whole.stats.triangles);  // no more culled than item by item
        } else {
            Drawn front;
            {
                SceneView only = street(false);
                cameras(only, false);
                front = draw(only);
            }
            const int back = pieces.stats.triangles - front.stats.triangles;
            EXPECT_LT(back, all * 50 / 100);
        }
        // The pieces in view lie together: one call for the posts of each colour and one for
        // the walls and the road, or one more where a piece out of view lies between them.
        EXPECT_LE(pieces.stats.drawCalls, (k.back ? 2 : 1) * (1 + 3 + 2));
    }
}

// The street to 400 m ahead in the fog: the far posts and walls are drawn from coarser lists,
// fewer triangles than item by item, and the picture is the same but for a few far pixels.
TEST_F(Pieces, FarPiecesDrawnCoarseLookAsDrawnWhole) {
    SceneView merged = street(false, -20.0f, 400.0f), apart = street(true, -20.0f, 400.0f);
    cameras(merged, false);
    cameras(apart, false);
    const Drawn pieces = draw(merged);
    const Drawn whole = draw(apart);
    writePng(pieces.pixels, "street_far_coarse.png");
    int over2 = 0, over8 = 0;  // pixels whose largest channel is that far off
    for (std::size_t i = 0; i < pieces.pixels.size(); i += 4) {
        int d = 0;
        for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(pieces.pixels[i + c] - whole.pixels[i + c]));
        over2 += d > 2;
        over8 += d > 8;
    }
    // Measured: 5 162 triangles against 5 666; 4 of 76 800 pixels over 8/255, at most 28/255.
    EXPECT_LT(pieces.stats.triangles, whole.stats.triangles * 95 / 100);
    EXPECT_LE(over2, 16);
    EXPECT_LE(over8, 8);
    EXPECT_LE(largestDifference(pieces.pixels, whole.pixels), 40);
}

// Every triangle kept once, each in a piece whose box holds it, the pieces in order.
TEST(PiecesSplit, EveryTriangleLandsOnceInAPieceThatHoldsIt) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> along(-100.0f, 600.0f), size(0.0f, 1.0f);
    std::vector<MergedVertex> vertices;
    std::vector<std::uint32_t> indices;
    for (int t = 0; t < 3000; ++t) {
        const Vec3 c(along(rng) * 0.05f, along(rng) * 0.01f, along(rng));
        // Mostly small triangles, some walls, a few as long as the street.
        const float s = t % 50 == 0 ? 700.0f * size(rng) : t % 7 == 0 ? 30.0f * size(rng) : 3.0f * size(rng);
        for (int k = 0; k < 3; ++k) {
            const Vec3 p = c + Vec3(size(rng), size(rng), size(rng) - 0.5f) * s;
            vertices.push_back({p.x, p.y, p.z, 0, 1, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0});
            indices.push_back(static_cast<std::uint32_t>(vertices.size() - 1));
        }
    }
    MergeBatcher::Group g;
    Vec3 lo(1e30f), hi(-1e30f);
    for (const auto& v : vertices) lo = glm::min(lo, Vec3(v.px, v.py, v.pz)), hi = glm::max(hi, Vec3(v.px, v.py, v.pz));
    g.boundsMin = lo;
    g.boundsMax = hi;
    MergeBatcher::Range first, second;  // the second with a picture: no coarser lists
    second.texture = makeTexture(1, 1, Vec4(1), Vec4(1), 0);
    first.count = 3 * 1000;
    second.first = first.count;
    second.count = static_cast<GLsizei>(indices.size()) - first.count;
    g.ranges = {first, second};
    const std::vector<std::uint32_t> before = indices;
    engine::gles3::pieces::split(g, vertices, indices);
    ASSERT_GT(g.pieceMin.size(), 20u);
    for (const auto& r : g.ranges) {
        ASSERT_EQ(r.pieceStart.size(), static_cast<std::size_t>(r.texture ? 1 : engine::gles3::pieces::kLevels));
        const std::vector<GLsizei>& start = r.pieceStart[0];
        ASSERT_EQ(start.size(), g.pieceMin.size() + 1);
        EXPECT_EQ(start.front(), r.first);
        EXPECT_EQ(start.back(), r.first + r.count);
        // The same triangles as before in the range, in any order.
        auto tris = [&](const std::vector<std::uint32_t>& idx) {
            std::vector<std::array<std::uint32_t, 3>> out;
            for (GLsizei i = r.first; i < r.first + r.count; i += 3) out.push_back({idx[i], idx[i + 1], idx[i + 2]});
            std::sort(out.begin(), out.end());
            return out;
        };
        EXPECT_EQ(tris(indices), tris(before));
        int outside = 0;
        for (std::size_t p = 0; p + 1 < start.size(); ++p) {
            ASSERT_LE(start[p], start[p + 1]);
            for (GLsizei i = start[p]; i < start[p + 1]; ++i) {
                const MergedVertex& v = vertices[indices[i]];
                const Vec3 q(v.px, v.py, v.pz);
                outside += !(glm::all(glm::greaterThanEqual(q, g.pieceMin[p])) && glm::all(glm::lessThanEqual(q, g.pieceMax[p])));
            }
        }
        EXPECT_EQ(outside, 0);
        // Each coarser list of a piece: no more triangles than the finer one, none of no area,
        // made only of the piece's own corners.
        for (std::size_t level = 1; level < r.pieceStart.size(); ++level) {
            const std::vector<GLsizei>& coarse = r.pieceStart[level];
            const std::vector<GLsizei>& finer = r.pieceStart[level - 1];
            ASSERT_EQ(coarse.size(), start.size());
            int foreign = 0, flat = 0;
            for (std::size_t p = 0; p + 1 < coarse.size(); ++p) {
                EXPECT_LE(coarse[p + 1] - coarse[p], finer[p + 1] - finer[p]) << "level " << level << " piece " << p;
                const std::vector<std::uint32_t> own(indices.begin() + start[p], indices.begin() + start[p + 1]);
                for (GLsizei i = coarse[p]; i < coarse[p + 1]; i += 3) {
                    for (int k = 0; k < 3; ++k) foreign += std::find(own.begin(), own.end(), indices[i + k]) == own.end();
                    flat += indices[i] == indices[i + 1] || indices[i + 1] == indices[i + 2] || indices[i] == indices[i + 2];
                }
            }
            EXPECT_EQ(foreign, 0);
            EXPECT_EQ(flat, 0);
        }
    }
    // A short group stays whole.
    MergeBatcher::Group car;
    car.boundsMin = Vec3(-1, 0, -2.4f);
    car.boundsMax = Vec3(1, 1.3f, 2.3f);
    car.ranges = {first};
    engine::gles3::pieces::split(car, vertices, indices);
    EXPECT_TRUE(car.pieceMin.empty());
    EXPECT_TRUE(car.ranges[0].pieceStart.empty());
}

}  // namespace
}  // namespace e2e
