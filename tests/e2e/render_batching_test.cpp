// Fewer draw calls without a different picture: meshes that share a world matrix merged into
// one buffer per texture, meshes outside a camera's view skipped, tyre-mark runs out of view
// skipped.
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/gles3/gpu_cache.h"
#include "engine/render/gles3/mark_batcher.h"
#include "engine/render/gles3/gui_drawer.h"
#include "engine/render/gles3/scene_drawer.h"
#include "engine/scene/world.h"
#include "render_fixture.h"

namespace e2e {
namespace {

using engine::Mat4;
using engine::Vec3;
using engine::Vec4;
using engine::gles3::DrawItem;
using engine::gles3::SceneView;

std::shared_ptr<engine::Mesh> cubeAt(Vec3 centre, float size) {
    auto m = makeCube(size);
    for (auto& p : m->vertices) p += centre;
    return m;
}

class Batching : public RenderTest {
protected:
    engine::gles3::GpuCache cache;
    engine::gles3::SceneDrawer scene{cache};
    engine::RenderStats stats;

    std::vector<unsigned char> draw(const SceneView& view) {
        stats = {};
        scene.draw(view, kWidth, kHeight, stats);
        return readBack();
    }
    static SceneView plainView() {
        SceneView v;
        v.cameras.push_back(frontCamera());
        v.settings.skyTop = Vec3(0.0f, 0.0f, 1.0f);
        v.settings.skyBottom = Vec3(0.0f, 1.0f, 0.0f);
        v.settings.ambientColor = Vec3(0.3f);
        v.settings.ambientProbeColor = Vec3(0.6f, 0.5f, 0.4f);
        v.sun = engine::gles3::SunLight{Vec3(0.3f, -0.5f, 1.0f), Vec3(1.0f), 0.7f};
        return v;
    }
    // Scenery in one frame: three lit cubes of different surfaces, one lit by the probe.
    static SceneView scenery(const std::vector<std::shared_ptr<engine::Material>>& mats) {
        SceneView v = plainView();
        const Mat4 model = glm::rotate(glm::translate(Mat4(1.0f), Vec3(0, 0, 6)), glm::radians(25.0f), Vec3(0.3f, 1, 0));
        const Vec3 centres[3] = {{-1.6f, 0, 0}, {0, 0, 0}, {1.6f, 0, 0}};
        for (int i = 0; i < 3; ++i) {
            DrawItem it;
            it.mesh = cubeAt(centres[i], 1.0f);
            it.material = mats[i];
            it.model = model;
            it.lightProbe = i == 2;
            v.items.push_back(it);
        }
        return v;
    }
    static std::vector<std::shared_ptr<engine::Material>> materials() {
        auto a = makeMaterial(Vec4(1, 0.2f, 0.1f, 1));
        a->glossiness = 0.9f;
        a->reflectivity = 0.4f;
        auto b = makeMaterial(Vec4(0.2f, 0.9f, 0.3f, 1));
        b->unlit = true;
        auto c = makeMaterial(Vec4(0.3f, 0.4f, 1, 1));
        c->glossiness = 0.0f;
        return {a, b, c};
    }
};

int largestDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    int worst = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
    return worst;
}

TEST_F(Batching, MeshesSharingAMatrixAreOneDrawAndLookAsDrawnOneByOne) {
    auto mats = materials();
    auto merged = draw(scenery(mats));
    EXPECT_EQ(stats.drawCalls, 1 + 1);  // the sky, then the three cubes in one call
    EXPECT_EQ(stats.objectsDrawn, 3);
    writePng(merged, "merged_scenery.png");

    // Each cube with a texture of its own (plain white) cannot share a call: drawn one by one.
    engine::gles3::GpuCache cache2;
    engine::gles3::SceneDrawer apart(cache2);
    for (auto& m : mats) m->texture = makeTexture(1, 1, Vec4(1), Vec4(1), 0);
    engine::RenderStats apartStats;
    apart.draw(scenery(mats), kWidth, kHeight, apartStats);
    const auto single = readBack();
    EXPECT_EQ(apartStats.drawCalls, 1 + 3);
    EXPECT_LE(largestDifference(merged, single), 2);
    EXPECT_GT(at(merged, kWidth / 2, kHeight / 2).g, 200);  // the unlit green cube in the middle
}

TEST_F(Batching, PaintChangedWhileShownShowsAtOnceAndHiddenPartsStayHidden) {
    auto mats = materials();
    SceneView v = scenery(mats);
    draw(v);
    const int builds = scene.merger().builds();
    draw(v);
    EXPECT_EQ(scene.merger().builds(), builds);  // nothing changed: the merged buffer is kept

    mats[1]->color = Vec4(1, 0, 1, 1);  // the middle cube painted magenta
    auto px = draw(v);
    const Pixel painted = at(px, kWidth / 2, kHeight / 2);
    EXPECT_GT(painted.r, 200);
    EXPECT_LT(painted.g, 40);
    EXPECT_GT(painted.b, 200);
    mats[1]->color = Vec4(0, 0, 0, 1);  // and again: still right, drawn on its own now
    px = draw(v);
    EXPECT_LT(at(px, kWidth / 2, kHeight / 2).r, 10);

    v.items.erase(v.items.begin() + 1);  // the middle cube hidden
    px = draw(v);
    const Pixel sky = at(px, kWidth / 2, kHeight / 2);
    EXPECT_GT(sky.g, 100);  // the sky's gradient, green at the horizon
    EXPECT_LT(sky.r, 30);
    EXPECT_EQ(stats.objectsDrawn, 2);
}

// A lamp shown and hidden in the street's group (a start tree's bulbs share its matrix): from
// its first coming it is drawn on its own, and the rest keeps its buffer however it blinks.
TEST_F(Batching, AMemberShownAndHiddenIsDrawnOnItsOwnAndTheRestKeepsItsBuffer) {
    auto mats = materials();
    const SceneView street = scenery(mats);
    DrawItem lamp = street.items.front();
    lamp.mesh = cubeAt(Vec3(0, 1.3f, 0), 0.8f);  // above the middle cube
    SceneView lit = street;
    lit.items.push_back(lamp);
    auto lampPixel = [&](const std::vector<unsigned char>& px) { return at(px, kWidth / 2, kHeight / 2 - kHeight / 5); };
    draw(street);
    const int builds = scene.merger().builds();
    for (int blink = 0; blink < 3; ++blink) {
        auto px = draw(lit);
        EXPECT_GT(lampPixel(px).r, 150) << blink;  // the red lamp
        EXPECT_EQ(stats.drawCalls, 1 + 1 + 1) << blink;  // the sky, the three cubes, the lamp
        EXPECT_EQ(stats.objectsDrawn, 4) << blink;
        px = draw(street);
        EXPECT_LT(lampPixel(px).r, 60) << blink;  // the sky again
        EXPECT_EQ(scene.merger().builds(), builds) << blink;
    }
}

TEST_F(Batching, MovingTheWholeGroupKeepsItsBuffer) {
    auto mats = materials();
    SceneView v = scenery(mats);
    draw(v);
    const int builds = scene.merger().builds();
    for (auto& it : v.items) it.model = glm::translate(it.model, Vec3(0, 0.5f, 0));  // a car driving on
    auto px = draw(v);
    EXPECT_EQ(scene.merger().builds(), builds);
    EXPECT_EQ(stats.drawCalls, 1 + 1);
    EXPECT_GT(at(px, kWidth / 2, kHeight / 2 - kHeight / 10).g, 200);  // the green cube, higher up
}

TEST_F(Batching, WhatIsOutOfViewIsNotDrawn) {
    auto red = makeMaterial(Vec4(1, 0, 0, 1));
    struct Case {
        Vec3 at;
        int objects;
    } cases[] = {{{0, 0, 4}, 1}, {{0, 0, -4}, 0}, {{30, 0, 4}, 0}, {{0, 0, 3000}, 0}, {{2.5f, 0, 4}, 1}};
    for (const Case& k : cases) {
        SceneView v = plainView();
        DrawItem it;
        it.mesh = makeCube(1.0f);
        it.material = red;
        it.model = glm::translate(Mat4(1.0f), k.at);
        v.items.push_back(it);
        draw(v);
        EXPECT_EQ(stats.objectsDrawn, k.objects) << k.at.x << "," << k.at.z;
        EXPECT_EQ(stats.drawCalls, 1 + k.objects);
    }
}

TEST_F(Batching, TyreMarksOutOfViewCostNoDrawCall) {
    auto markMat = makeMaterial(Vec4(0.1f, 0.1f, 0.1f, 1));
    markMat->blend = engine::Material::Blend::Alpha;
    auto lay = [&](SceneView& v, float z0, int count) {
        for (int i = 0; i < count; ++i) {
            auto m = std::make_shared<engine::Mesh>();
            const float z = z0 + i * 0.01f;
            m->vertices = {{0.2f, -1, z}, {-0.2f, -1, z}, {-0.2f, -1, z + 0.01f}, {0.2f, -1, z + 0.01f}};
            m->normals.assign(4, Vec3(0, 1, 0));
            m->uv = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};
            m->submeshes.push_back({0, 1, 2, 2, 3, 0});
            DrawItem it;
            it.mesh = m;
            it.material = markMat;
            v.items.push_back(it);
        }
    };
    SceneView behind = plainView();
    lay(behind, -60.0f, 3000);  // from 60 m to 30 m behind the camera
    draw(behind);
    EXPECT_EQ(stats.drawCalls, 1);  // the sky only
    EXPECT_EQ(stats.objectsDrawn, 0);

    SceneView both = plainView();
    lay(both, -60.0f, 3000);
    lay(both, 2.0f, 1000);  // and 2 m to 12 m in front
    draw(both);
    // The runs in view lie together: one call, or two where the far ones are drawn coarse.
    EXPECT_LE(stats.drawCalls, 1 + 2);
    EXPECT_GE(stats.drawCalls, 1 + 1);
    EXPECT_GE(stats.objectsDrawn, 1000);
    EXPECT_LT(stats.objectsDrawn, 1000 + engine::gles3::MarkBatcher::kChunkMarks * 2);
}

// Tracks laid as the tyre tracks lay them: per wheel a first quad of no area, then each quad
// starting on the last one's far edge, longer and longer as the car speeds up; two wheels
// interleaved, one of them over a crest (its normals tilt).
std::vector<std::shared_ptr<engine::Mesh>> layTracks(int perWheel, float step = 0.1f, float speedUp = 0.001f) {
    std::vector<std::shared_ptr<engine::Mesh>> marks;
    Vec3 last[2][2];
    float z[2] = {2.0f, 2.0f};
    for (int i = 0; i < perWheel; ++i)
        for (int w = 0; w < 2; ++w) {
            const float x = w == 0 ? -0.6f : 0.6f;
            const float y = w == 1 && z[w] > 4.0f ? 0.05f * (z[w] - 4.0f) : 0.0f;
            const Vec3 a(x - 0.15f, y + 0.01f, z[w]), b(x + 0.15f, y + 0.01f, z[w]);
            auto m = std::make_shared<engine::Mesh>();
            if (i == 0) m->vertices = {b, a, a, b};
            else m->vertices = {last[w][1], last[w][0], a, b};
            last[w][0] = a;
            last[w][1] = b;
            m->setTriangles({0, 1, 2, 2, 3, 0});
            m->uv = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};
            m->recalculateNormals();
            marks.push_back(m);
            z[w] += step + speedUp * static_cast<float>(i);
        }
    return marks;
}

// A picture that changes along v and is not symmetric in it, so a track whose texture
// coordinate slipped by a part of a repeat would show.
std::shared_ptr<engine::Texture> treadTexture() {
    auto t = std::make_shared<engine::Texture>();
    t->width = 4;
    t->height = 16;
    t->pixels.resize(4 * 16 * 4);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 4; ++x) {
            unsigned char* p = &t->pixels[static_cast<std::size_t>(y * 4 + x) * 4];
            p[0] = static_cast<unsigned char>(16 * y);
            p[1] = static_cast<unsigned char>(x == 0 || x == 3 ? 0 : 255);
            p[2] = static_cast<unsigned char>(255 - 16 * y);
            p[3] = static_cast<unsigned char>(y < 3 ? 90 : 240);
        }
    return t;
}

TEST_F(Batching, TyreTracksBatchedLookAsDrawnOneByOne) {
    constexpr int kPerWheel = 140;  // 280 marks: the tracks run across a chunk's end
    const auto marks = layTracks(kPerWheel);
    for (const bool repeats : {true, false}) {
        auto tex = treadTexture();
        tex->repeat = repeats;
        auto markMaterial = [&] {
            auto m = makeMaterial(Vec4(1, 1, 1, 0.85f));  // as the tyre tracks' material
            m->texture = tex;
            m->blend = engine::Material::Blend::Alpha;
            m->glossiness = 0.05f;
            m->doubleSided = true;
            return m;
        };
        auto shared = markMaterial();
        // From far away through a long lens: short quads, each under a pixel long.
        const auto farMarks = layTracks(kPerWheel, 0.02f, 0.00002f);
        auto view = [&](bool oneMaterial, bool far = false) {
            SceneView v = plainView();
            v.cameras[0].position = far ? Vec3(0, 4.0f, -25.0f) : Vec3(0, 1.5f, 0);
            v.cameras[0].rotation = glm::angleAxis(glm::radians(far ? 8.0f : 20.0f), Vec3(1, 0, 0));
            if (far) v.cameras[0].fieldOfView = 20.0f;
            v.settings.fogDensity = far ? 0.004f : 0.04f;
            v.settings.fogColor = Vec3(0.6f, 0.6f, 0.7f);
            DrawItem road;
            road.mesh = std::make_shared<engine::Mesh>();
            road.mesh->vertices = {{-5, 0, -120}, {5, 0, -120}, {5, 0, 30}, {-5, 0, 30}};
            road.mesh->normals.assign(4, Vec3(0, 1, 0));
            road.mesh->uv.assign(4, engine::Vec2(0));
            road.mesh->submeshes.push_back({0, 1, 2, 2, 3, 0});
            road.material = makeMaterial(Vec4(0.4f, 0.4f, 0.4f, 1));
            road.material->doubleSided = true;
            v.items.push_back(road);
            for (const auto& m : far ? farMarks : marks) {
                DrawItem it;
                it.mesh = m;
                it.material = oneMaterial ? shared : markMaterial();  // a material each: drawn one by one
                v.items.push_back(it);
            }
            return v;
        };
        engine::gles3::GpuCache cache1;
        engine::gles3::SceneDrawer together(cache1);
        engine::RenderStats togetherStats;
        together.draw(view(true), kWidth, kHeight, togetherStats);
        const auto batched = readBack();
        EXPECT_EQ(togetherStats.drawCalls, 1 + 1 + 1) << repeats;  // the road, the sky, the tracks
        ASSERT_EQ(together.batcher().batches().size(), 1u);
        const auto& batch = *together.batcher().batches().front();
        // The quads of no area are left out; where the picture wraps, a quad that carries on
        // its track adds two vertices instead of four.
        EXPECT_EQ(batch.indices.size(), 6 * (marks.size() - 2)) << repeats;
        if (repeats) EXPECT_LT(batch.vertices.size(), marks.size() * 5 / 2);
        else EXPECT_EQ(batch.vertices.size(), marks.size() * 4);
        writePng(batched, repeats ? "tracks_batched.png" : "tracks_batched_clamped.png");

        engine::gles3::GpuCache cache2;
        engine::gles3::SceneDrawer apart(cache2);
        engine::RenderStats apartStats;
        apart.draw(view(false), kWidth, kHeight, apartStats);
        const auto single = readBack();
        EXPECT_EQ(apartStats.drawCalls, 1 + 1 + static_cast<int>(marks.size())) << repeats;
        EXPECT_LE(largestDifference(batched, single), 2) << repeats;

        // Seen from far enough each quad looks under a pixel long: the straight runs are drawn
        // as single quads, and the picture stays the same.
        engine::gles3::GpuCache cache4, cache5;
        engine::gles3::SceneDrawer farTogether(cache4), farApart(cache5);
        engine::RenderStats farStats;
        farTogether.draw(view(true, true), kWidth, kHeight, farStats);
        const auto farBatched = readBack();
        if (repeats) {
            EXPECT_LT(farStats.triangles, 2 + static_cast<int>(marks.size()) / 2);
        }
        farApart.draw(view(false, true), kWidth, kHeight, apartStats);
        EXPECT_LE(largestDifference(farBatched, readBack()), 2) << repeats;
        writePng(farBatched, repeats ? "tracks_far.png" : "tracks_far_clamped.png");
        SceneView farRoad = view(true, true);
        farRoad.items.resize(1);
        engine::gles3::GpuCache cache6;
        engine::gles3::SceneDrawer farBare(cache6);
        farBare.draw(farRoad, kWidth, kHeight, apartStats);
        EXPECT_GT(largestDifference(farBatched, readBack()), 8) << repeats;  // the tracks show, small and grey

        // And the tracks are there: dark-and-coloured on the grey road below the middle.
        engine::gles3::GpuCache cache3;
        engine::gles3::SceneDrawer bare(cache3);
        SceneView road = view(true);
        road.items.resize(1);
        bare.draw(road, kWidth, kHeight, apartStats);
        EXPECT_GT(largestDifference(batched, readBack()), 80) << repeats;
    }
}

TEST_F(Batching, DecalIsDrawnOnlyOverThePartsItsPicturePaints) {
    // A body of two squares side by side, the left one mapped to the picture's left half.
    auto body = std::make_shared<engine::Mesh>();
    body->vertices = {{-2, -1, 0}, {0, -1, 0}, {0, 1, 0}, {-2, 1, 0}, {0, -1, 0}, {2, -1, 0}, {2, 1, 0}, {0, 1, 0}};
    body->uv = {{0, 1}, {0.45f, 1}, {0.45f, 0}, {0, 0}, {0.55f, 1}, {1, 1}, {1, 0}, {0.55f, 0}};
    body->normals.assign(8, Vec3(0, 0, -1));
    body->submeshes.push_back({0, 2, 1, 0, 3, 2, 4, 6, 5, 4, 7, 6});  // facing the camera
    auto picture = [](bool leftPainted) {
        auto t = std::make_shared<engine::Texture>();
        t->width = t->height = 256;
        t->pixels.assign(256 * 256 * 4, 0);
        for (int y = 0; y < 256; ++y)
            for (int x = 16; x < 100; ++x) {  // a band in the left half: red, opaque
                unsigned char* p = &t->pixels[(static_cast<std::size_t>(y) * 256 + x) * 4];
                p[0] = 255, p[3] = leftPainted ? 255 : 0;
            }
        return t;
    };
    auto paint = makeMaterial(Vec4(0, 0, 1, 1));
    paint->unlit = true;
    auto decal = makeMaterial(Vec4(1));
    decal->unlit = true;
    decal->blend = engine::Material::Blend::Alpha;
    for (bool painted : {true, false}) {
        decal->texture = picture(painted);
        SceneView v = plainView();
        DrawItem b;
        b.mesh = body;
        b.material = paint;
        b.model = glm::translate(Mat4(1.0f), Vec3(0, 0, 4));
        v.items.push_back(b);
        DrawItem d = b;
        d.material = decal;
        d.overlay = true;
        v.items.push_back(d);
        auto px = draw(v);
        const Pixel left = at(px, kWidth / 2 - kWidth / 5, kHeight / 2), right = at(px, kWidth / 2 + kWidth / 5, kHeight / 2);
        EXPECT_LT(right.r, 10);  // the clear part: the body's blue
        EXPECT_GT(right.b, 240);
        if (painted) {
            EXPECT_EQ(stats.triangles, 4 + 2);  // the body, then the decal over its left square only
            EXPECT_GT(left.r, 240);  // inside the painted band
        } else {
            EXPECT_EQ(stats.triangles, 4);  // a clear decal costs nothing
            EXPECT_EQ(stats.drawCalls, 1 + 1);
            EXPECT_GT(left.b, 240);
        }
    }
}

// The collection from the world: what is shown, and the sun kept only while its object is.
TEST(SceneCollection, TakesShownRenderersCamerasAndTheSunThatIsStillThere) {
    engine::World world;
    auto mesh = makeCube(1.0f);
    auto addBox = [&](const char* name, Vec3 at) {
        engine::GameObject* o = world.createObject(name);
        o->transform().setPosition(at);
        o->addComponent<engine::MeshRenderer>()->mesh = mesh;
        return o;
    };
    addBox("A", Vec3(0, 0, 5));
    engine::GameObject* hidden = addBox("B", Vec3(1, 0, 5));
    hidden->setActive(false);
    engine::GameObject* cam = world.createObject("CAM");
    cam->addComponent<engine::Camera>()->depth = 1;
    world.createObject("CAM0")->addComponent<engine::Camera>()->depth = 0;
    engine::GameObject* sun = world.createObject("SUN");
    sun->addComponent<engine::Light>()->color = Vec3(1, 0, 0);

    engine::gles3::SceneCollector collector;
    SceneView v;
    collector.collect(world, v);
    ASSERT_EQ(v.items.size(), 1u);
    EXPECT_FLOAT_EQ(v.items[0].model[3].z, 5.0f);
    ASSERT_EQ(v.cameras.size(), 2u);
    EXPECT_EQ(v.cameras[0].depth, 0);  // in depth order
    ASSERT_TRUE(v.sun.has_value());
    EXPECT_FLOAT_EQ(v.sun->color.r, 1.0f);

    // The sun goes and another comes in the same frame: the new one lights the next frame.
    world.destroy(sun);
    world.endOfFrame();
    world.createObject("SUN2")->addComponent<engine::Light>()->color = Vec3(0, 1, 0);
    hidden->setActive(true);
    collector.collect(world, v);
    ASSERT_TRUE(v.sun.has_value());
    EXPECT_FLOAT_EQ(v.sun->color.g, 1.0f);
    EXPECT_EQ(v.items.size(), 2u);

    // A scene without a sun, then one added later.
    engine::World dark;
    dark.createObject("X");
    engine::gles3::SceneCollector c2;
    c2.collect(dark, v);
    EXPECT_FALSE(v.sun.has_value());
    dark.createObject("SUN")->addComponent<engine::Light>();
    c2.collect(dark, v);
    EXPECT_TRUE(v.sun.has_value());
}

}  // namespace
}  // namespace e2e
