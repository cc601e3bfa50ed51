// Fewer draw calls without a different picture: meshes that share a world matrix merged into
// one buffer per texture, meshes outside a camera's view skipped, tyre-mark runs out of view
// skipped.
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/gles3/gpu_cache.h"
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
    EXPECT_EQ(stats.drawCalls, 1 + 1);  // the runs in view lie together: one call
    EXPECT_GE(stats.objectsDrawn, 1000);
    EXPECT_LT(stats.objectsDrawn, 1000 + engine::gles3::MarkBatcher::kChunkMarks * 2);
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
