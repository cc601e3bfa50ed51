// The GL ES 3.0 scene and GUI drawing, checked on pixels read back from an offscreen window.
#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/gles3/gles3_renderer.h"
#include "engine/render/gles3/gpu_cache.h"
#include "engine/render/gles3/gui_drawer.h"
#include "engine/render/gles3/scene_drawer.h"
#include "engine/resources/particle_effect.h"
#include "render_fixture.h"

namespace e2e {
namespace {

using engine::Mat4;
using engine::Vec3;
using engine::Vec4;
using engine::gles3::DrawItem;
using engine::gles3::SceneView;

class SceneDrawing : public RenderTest {
protected:
    engine::gles3::GpuCache cache;
    engine::gles3::SceneDrawer scene{cache};
    engine::gles3::GuiDrawer gui{cache};
    engine::RenderStats stats;

    std::vector<unsigned char> draw(const SceneView& view, const std::vector<engine::GuiRecord>& records = {}) {
        stats = {};
        scene.draw(view, kWidth, kHeight, stats);
        gui.draw(records, fontFile(), "", kWidth, kHeight, stats);
        return readBack();
    }
    static SceneView plainView() {
        SceneView v;
        v.cameras.push_back(frontCamera());
        v.settings.skyTop = Vec3(0.0f, 0.0f, 1.0f);
        v.settings.skyBottom = Vec3(0.0f, 1.0f, 0.0f);
        v.settings.ambientColor = Vec3(0.3f);
        v.sun = engine::gles3::SunLight{Vec3(0.0f, 0.0f, 1.0f), Vec3(1.0f), 0.7f};  // shining away from the camera
        return v;
    }
    static DrawItem item(std::shared_ptr<engine::Mesh> mesh, std::shared_ptr<engine::Material> mat, Mat4 model) {
        DrawItem it;
        it.mesh = std::move(mesh);
        it.material = std::move(mat);
        it.model = model;
        return it;
    }
};

TEST_F(SceneDrawing, SkyGoesFromBottomColourToTopColour) {
    SceneView v = plainView();
    v.cameras[0].rotation = glm::angleAxis(glm::radians(-30.0f), Vec3(1, 0, 0));  // look up a little
    auto px = draw(v);
    const Pixel top = at(px, kWidth / 2, 2), bottom = at(px, kWidth / 2, kHeight - 3);
    EXPECT_GT(top.b, 200);
    EXPECT_LT(top.g, 60);
    EXPECT_GT(bottom.g, top.g);
}

TEST_F(SceneDrawing, CubeIsLitByTheSunAndTheAmbientColour) {
    struct Case {
        Vec3 sunTravels;
        int minRed, maxRed;
    } cases[] = {
        {Vec3(0, 0, 1), 240, 255},   // light from behind the camera: ambient 0.3 + sun 0.7
        {Vec3(0, 0, -1), 66, 88},    // light from behind the cube: ambient only
    };
    for (const Case& k : cases) {
        SceneView v = plainView();
        v.sun->direction = k.sunTravels;
        auto mat = makeMaterial(Vec4(1, 0, 0, 1));
        mat->glossiness = 0.0f;
        v.items.push_back(item(makeCube(1.0f), mat, glm::translate(Mat4(1.0f), Vec3(0, 0, 4))));
        auto px = draw(v);
        if (k.sunTravels.z > 0) writePng(px, "cube.png");
        const Pixel c = at(px, kWidth / 2, kHeight / 2);
        EXPECT_GE(c.r, k.minRed);
        EXPECT_LE(c.r, k.maxRed);
        EXPECT_LT(c.g, 10);
        EXPECT_EQ(stats.objectsDrawn, 1);
        EXPECT_GT(at(px, 5, kHeight / 2).g, 100);  // off to the side: sky
    }
}

TEST_F(SceneDrawing, BackFacesAreCulledUnlessDoubleSided) {
    struct Case {
        bool towardsCamera, doubleSided, visible;
    } cases[] = {{true, false, true}, {false, false, false}, {false, true, true}};
    for (const Case& k : cases) {
        SceneView v = plainView();
        auto mat = makeMaterial(Vec4(1, 1, 1, 1));
        mat->unlit = true;
        mat->doubleSided = k.doubleSided;
        v.items.push_back(item(makeQuad(2.0f, k.towardsCamera), mat, glm::translate(Mat4(1.0f), Vec3(0, 0, 4))));
        auto px = draw(v);
        const Pixel c = at(px, kWidth / 2, kHeight / 2);
        EXPECT_EQ(c.r > 240 && c.b > 240, k.visible) << "towards=" << k.towardsCamera << " doubleSided=" << k.doubleSided;
    }
}

TEST_F(SceneDrawing, UpsideDownCopyAndMirrorCameraStillShowFrontFaces) {
    auto mat = makeMaterial(Vec4(1, 1, 1, 1));
    mat->unlit = true;
    const Mat4 flipped = glm::scale(glm::translate(Mat4(1.0f), Vec3(0, 0, 4)), Vec3(1, -1, 1));
    for (bool mirrorCamera : {false, true}) {
        SceneView v = plainView();
        v.cameras[0].mirror = mirrorCamera;
        v.items.push_back(item(makeQuad(2.0f, true), mat, flipped));
        auto px = draw(v);
        const Pixel c = at(px, kWidth / 2, kHeight / 2);
        EXPECT_GT(c.r, 240) << "mirror camera " << mirrorCamera;
    }
}

TEST_F(SceneDrawing, MirrorCameraFlipsThePicture) {
    auto mat = makeMaterial(Vec4(1, 0, 0, 1));
    mat->unlit = true;
    SceneView v = plainView();
    v.items.push_back(item(makeCube(1.0f), mat, glm::translate(Mat4(1.0f), Vec3(1.2f, 0, 4))));  // to the right
    auto px = draw(v);
    EXPECT_GT(at(px, kWidth * 3 / 4, kHeight / 2).r, 200);
    EXPECT_LT(at(px, kWidth / 4, kHeight / 2).r, 50);
    v.cameras[0].mirror = true;
    px = draw(v);
    EXPECT_GT(at(px, kWidth / 4, kHeight / 2).r, 200);
}

TEST_F(SceneDrawing, DecalMaterialIsBlendedOverTheLastSubmesh) {
    SceneView v = plainView();
    auto body = makeMaterial(Vec4(0, 0, 1, 1));
    body->unlit = true;
    auto decal = makeMaterial(Vec4(1, 0, 0, 0.5f));
    decal->unlit = true;
    decal->blend = engine::Material::Blend::Alpha;
    auto mesh = makeQuad(2.0f, true);
    const Mat4 at4 = glm::translate(Mat4(1.0f), Vec3(0, 0, 4));
    v.items.push_back(item(mesh, body, at4));
    DrawItem over = item(mesh, decal, at4);
    over.overlay = true;
    v.items.push_back(over);
    auto px = draw(v);
    const Pixel c = at(px, kWidth / 2, kHeight / 2);
    EXPECT_NEAR(c.r, 128, 8);
    EXPECT_NEAR(c.b, 128, 8);
}

TEST_F(SceneDrawing, GlossyFloorLetsTheCopyBelowShowThrough) {
    SceneView v = plainView();
    v.cameras[0].position = Vec3(0, 2, 0);
    v.cameras[0].rotation = glm::angleAxis(glm::radians(35.0f), Vec3(1, 0, 0));  // looking down at the floor
    auto floorMat = makeMaterial(Vec4(0.2f, 0.2f, 0.2f, 1));
    floorMat->unlit = true;
    floorMat->reflectivity = 0.6f;
    floorMat->doubleSided = true;
    // Floor: a big quad lying in y = 0.
    const Mat4 floorModel = glm::rotate(glm::translate(Mat4(1.0f), Vec3(0, 0, 4)), glm::radians(90.0f), Vec3(1, 0, 0));
    v.items.push_back(item(makeQuad(40.0f, true), floorMat, floorModel));
    auto px = draw(v);
    const Pixel plain = at(px, kWidth / 2, kHeight / 2);
    EXPECT_NEAR(plain.r, 51, 6);  // the floor's own colour where nothing stands below
    auto red = makeMaterial(Vec4(1, 0, 0, 1));
    red->unlit = true;
    v.items.push_back(item(makeCube(1.0f), red, glm::translate(Mat4(1.0f), Vec3(0, -0.6f, 2.9f))));
    px = draw(v);
    writePng(px, "reflection.png");
    const Pixel mirrored = at(px, kWidth / 2, kHeight / 2);
    EXPECT_GT(mirrored.r, 120);  // about 0.6 red + 0.4 floor
    EXPECT_LT(mirrored.r, 200);
}

TEST_F(SceneDrawing, SecondCameraDrawsInItsOwnCorner) {
    SceneView v = plainView();
    auto mat = makeMaterial(Vec4(1, 0, 0, 1));
    mat->unlit = true;
    v.items.push_back(item(makeCube(1.0f), mat, glm::translate(Mat4(1.0f), Vec3(0, 0, -4))));  // behind the main camera
    engine::gles3::CameraView rear = frontCamera();
    rear.rotation = glm::angleAxis(glm::radians(180.0f), Vec3(0, 1, 0));
    rear.viewport = Vec4(0.7f, 0.7f, 0.25f, 0.25f);
    rear.depth = 1;
    v.cameras.push_back(rear);
    auto px = draw(v);
    writePng(px, "picture_in_picture.png");
    // The small view's centre, in rows from the top: y = (1 - 0.825) * H.
    const Pixel inset = at(px, static_cast<int>(0.825f * kWidth), static_cast<int>(0.175f * kHeight));
    EXPECT_GT(inset.r, 200);
    EXPECT_LT(at(px, kWidth / 2, kHeight / 2).r, 50);
}

TEST_F(SceneDrawing, PictureSeenSmallIsTheAverageOfItsTexels) {
    // Fine black and white stripes on a far quad: every smaller picture of the chain is there
    // (an incomplete chain samples black) and averages to grey, whatever the picture's size.
    for (const auto& [w, h] : {std::pair{64, 64}, std::pair{48, 20}}) {
        auto tex = std::make_shared<engine::Texture>();
        tex->width = w;
        tex->height = h;
        tex->pixels.resize(static_cast<std::size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c) tex->pixels[(static_cast<std::size_t>(y) * w + x) * 4 + c] = (x % 2 || c == 3) ? 255 : 0;
        SceneView v = plainView();
        auto mat = makeMaterial(Vec4(1));
        mat->unlit = true;
        mat->texture = tex;
        v.items.push_back(item(makeQuad(1.0f, true), mat, glm::translate(Mat4(1.0f), Vec3(0, 0, 12))));
        auto px = draw(v);
        const Pixel c = at(px, kWidth / 2, kHeight / 2);
        EXPECT_NEAR(c.r, 128, 24) << w << "x" << h;
        EXPECT_NEAR(c.g, c.r, 2);
    }
}

TEST_F(SceneDrawing, ManyMarksSharingAMaterialCostOneDrawCall) {
    auto markMat = makeMaterial(Vec4(0.1f, 0.1f, 0.1f, 1));
    markMat->unlit = true;
    markMat->blend = engine::Material::Blend::Alpha;  // as the tyre tracks' material
    SceneView v = plainView();
    v.cameras[0].position = Vec3(0, 3, 0);
    v.cameras[0].rotation = glm::angleAxis(glm::radians(30.0f), Vec3(1, 0, 0));
    auto addMarks = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            auto m = std::make_shared<engine::Mesh>();
            const float z = 2.0f + i * 0.01f;
            m->vertices = {{0.2f, 0, z}, {-0.2f, 0, z}, {-0.2f, 0, z + 0.01f}, {0.2f, 0, z + 0.01f}};
            m->normals.assign(4, Vec3(0, 1, 0));
            m->uv = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};
            m->submeshes.push_back({0, 1, 2, 2, 3, 0});
            v.items.push_back(item(m, markMat, Mat4(1.0f)));
        }
    };
    addMarks(0, 10);
    draw(v);
    const int fewCalls = stats.drawCalls;
    addMarks(10, 2000);
    auto px = draw(v);
    EXPECT_EQ(fewCalls, 1 + 10);     // the sky, then ten marks one by one
    // The sky, then one batch of 2000: its near marks in one call, the far ones (whole runs as
    // single quads) in another.
    EXPECT_LE(stats.drawCalls, 1 + 2);
    const int rebuilds = scene.batcher().rebuilds();
    addMarks(2000, 2100);  // marks are only added: the batch grows without a rebuild
    draw(v);
    EXPECT_EQ(scene.batcher().rebuilds(), rebuilds);
    EXPECT_EQ(stats.objectsDrawn, 2100);
    EXPECT_LT(at(px, kWidth / 2, kHeight * 3 / 4).g, 60);  // the strip is on the road in front
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

class ContextLoss : public RenderTest {};

TEST_F(ContextLoss, EverythingIsMadeAgainAndTheFrameLooksTheSame) {
    engine::Gles3Renderer renderer;
    engine::gles3::SceneView v;
    v.cameras.push_back(frontCamera());
    auto mat = makeMaterial(engine::Vec4(1, 1, 1, 1));
    mat->texture = makeTexture(8, 8, engine::Vec4(1, 0, 0, 1), engine::Vec4(0, 0, 1, 1), 2);
    engine::gles3::DrawItem it;
    it.mesh = makeCube(1.0f);
    it.material = mat;
    it.model = glm::translate(engine::Mat4(1.0f), engine::Vec3(0, 0, 3));
    v.items.push_back(it);
    engine::Style style;
    style.fontSize = 24;
    engine::GuiRecord label{engine::GuiRecord::Kind::Label};
    label.rect = label.localRect = {0, 0, 200, 40};
    label.style = &style;
    label.text = "Lap 1";
    renderer.renderView(v, {label}, fontFile(), kWidth, kHeight);
    const auto before = readBack();
    const int uploads = renderer.uploads();
    renderer.contextLost();
    renderer.renderView(v, {label}, fontFile(), kWidth, kHeight);
    EXPECT_EQ(readBack(), before);
    EXPECT_GT(renderer.uploads(), uploads);  // the mesh and the picture went up again
}

// A smoke puff's picture: a disc fading as the square of the radius, mottled, as the game's
// (`soft`), or a flat disc with a hard rim, whose coarser levels spread it farther out.
std::shared_ptr<engine::Texture> puffPicture(bool soft) {
    auto t = std::make_shared<engine::Texture>();
    t->width = t->height = 128;
    t->pixels.assign(128 * 128 * 4, 255);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const float r = std::hypot(x + 0.5f - 64.0f, y + 0.5f - 64.0f) / 64.0f;
            const float mottle = 0.6f + 0.6f * (0.5f + 0.5f * std::sin(x * 0.45f) * std::cos(y * 0.38f));
            const float a = std::clamp(1.0f - r, 0.0f, 1.0f);
            t->pixels[static_cast<std::size_t>(y * 128 + x) * 4 + 3] =
                static_cast<unsigned char>(255 * (soft ? std::clamp(a * a * mottle, 0.0f, 1.0f) : r < 0.7f ? 0.8f : 0.0f));
        }
    return t;
}

// Puffs are drawn only over the octagon where their picture, times their alpha, can still
// change a pixel, and not at all when too faint anywhere: they must look as the same puffs
// drawn whole (at most 2/255 apart), near and far, dense and faint, over a bright box.
TEST_F(SceneDrawing, PuffsCutToWhereTheyShowLookAsDrawnWhole) {
    engine::ParticleEmitter emitter;
    for (int i = 0; i < 24; ++i) {  // near and far, small and large, young and old, overlapping
        const float age = static_cast<float>(i % 8) / 8.0f;
        emitter.particles.push_back({Vec3(-1.6f + 0.14f * i, 0.15f * (i % 3) - 0.15f, 2.0f + 0.35f * i), Vec3(0.0f),
                                     age, 1.0f, 0.25f + 0.12f * i});
    }
    emitter.particles.push_back({Vec3(0.9f, -0.5f, 1.5f), Vec3(0.0f), 0.0f, 1.0f, 1.6f});  // seen larger than its picture
    SceneView v = plainView();
    v.settings.skyTop = v.settings.skyBottom = Vec3(0.0f);  // white smoke on black: the largest change
    v.items.push_back(item(makeCube(1.5f), makeMaterial(Vec4(1, 0.1f, 0.1f, 1)),
                           glm::translate(Mat4(1.0f), Vec3(0.8f, 0, 6))));
    for (const bool soft : {true, false}) {
        SCOPED_TRACE(soft ? "soft puffs" : "hard-rimmed puffs");
        auto effect = std::make_shared<engine::ParticleEffect>();
        effect->texture = puffPicture(soft);
        effect->startColor = Vec4(1.0f, 1.0f, 1.0f, 0.55f);
        effect->endColor = Vec4(1.0f, 1.0f, 1.0f, 0.0f);
        v.particles = {{&emitter, effect}};
        draw(v);  // the picture goes up in the first frame; its outline is known from then on
        std::vector<unsigned char> pictures[2];
        for (int k = 0; k < 2; ++k) {
            scene.particles().setShortcuts(k == 1);
            pictures[k] = draw(v);
        }
        scene.particles().setShortcuts(true);
        int worst = 0;
        for (std::size_t i = 0; i < pictures[0].size(); ++i)
            worst = std::max(worst, std::abs(int(pictures[0][i]) - int(pictures[1][i])));
        EXPECT_LE(worst, 2);
        EXPECT_GT(at(pictures[0], kWidth / 2, kHeight / 2).g, 80);  // the puffs were drawn
        writePng(pictures[1], soft ? "puffs-cut.png" : "puffs-cut-hard.png");
    }

    // Puffs too faint to change a pixel anywhere are left out: no draw call for them.
    for (auto& p : emitter.particles) p.age = 0.999f;
    scene.particles().setShortcuts(false);
    const auto whole = draw(v);
    const int drawnWhole = stats.drawCalls;
    scene.particles().setShortcuts(true);
    EXPECT_EQ(draw(v), whole);
    EXPECT_EQ(stats.drawCalls, drawnWhole - 1);

    // Puffs behind the camera are left out too (a puff faces the camera: all of it is behind).
    for (auto& p : emitter.particles) p.age = 0.0f, p.position.z = -p.position.z;
    EXPECT_EQ(draw(v), whole);
    EXPECT_EQ(stats.drawCalls, drawnWhole - 1);
}

// Thin smoke (low detail) fades the puffs that fill much of the view, smoke round the camera
// whose fill costs most and shows least: a puff spanning 0.4 of its depth is drawn as ever,
// one spanning 0.75 at about half its alpha, one spanning 1.2 not at all; drawn whole, the
// largest shows as strongly as the smallest.
TEST_F(SceneDrawing, ThinSmokeFadesThePuffsThatFillTheView) {
    SceneView v = plainView();
    v.settings.skyTop = v.settings.skyBottom = Vec3(0.0f);
    auto effect = std::make_shared<engine::ParticleEffect>();
    effect->texture = puffPicture(true);
    effect->startColor = effect->endColor = Vec4(1.0f, 1.0f, 1.0f, 0.4f);
    engine::ParticleEmitter emitter;
    v.particles = {{&emitter, effect}};
    const auto empty = draw(v);
    const int emptyCalls = stats.drawCalls;
    auto centreWith = [&](float span, bool thin) {
        emitter.particles = {{Vec3(0.0f, 0.0f, 2.0f), Vec3(0.0f), 0.0f, 1.0f, 2.0f * span, false}};
        scene.particles().setThin(thin);
        draw(v);  // the picture's outline is known from the second frame on
        const auto px = draw(v);
        scene.particles().setThin(false);
        return std::pair(static_cast<int>(at(px, kWidth / 2, kHeight / 2).g), px);
    };
    const int small = centreWith(0.4f, true).first, middle = centreWith(0.75f, true).first;
    EXPECT_GT(small, 100);  // 1 - (1 - 0.4)^2 of white over black
    EXPECT_GT(middle, small / 2 - 20);
    EXPECT_LT(middle, small / 2 + 20);
    EXPECT_EQ(centreWith(1.2f, true).second, empty);
    EXPECT_EQ(stats.drawCalls, emptyCalls);
    EXPECT_GT(centreWith(1.2f, false).first, 80);  // drawn whole when not thin
}

// The outline of a puff: the whole square while its picture shows to the corners, the regular
// octagon around the circle beyond which it shows nothing, nothing for a puff that never shows.
TEST_F(SceneDrawing, PuffOutlineFollowsWhereItsPictureShows) {
    using engine::gles3::ParticleDrawer;
    float c[8][2];
    EXPECT_EQ(ParticleDrawer::outlineCorners(2.0f, c), 4);
    EXPECT_FLOAT_EQ(c[2][0], 0.5f);
    EXPECT_EQ(ParticleDrawer::outlineCorners(0.5f, c), 8);
    for (const auto& p : c) {  // every side touches the circle of radius 1/4 (in sizes)
        EXPECT_LE(std::max(std::abs(p[0]), std::abs(p[1])), 0.25f + 1e-6f);
        EXPECT_LE(std::abs(p[0]) + std::abs(p[1]), 0.25f * std::sqrt(2.0f) + 1e-6f);
        EXPECT_GT(std::hypot(p[0], p[1]), 0.25f);
    }
    const auto picture = puffPicture(true);
    ASSERT_NE(cache.texture(picture), 0u);
    const engine::gles3::PictureOutline* outline = cache.outline(picture);
    ASSERT_NE(outline, nullptr);
    const float dense = ParticleDrawer::reachOf(*outline, 128, 0.55f, 400.0f);
    const float faint = ParticleDrawer::reachOf(*outline, 128, 0.05f, 400.0f);
    EXPECT_GT(dense, 0.85f);  // (1 - r)^2 * 1.2 * 0.55 * 255 falls to one level near r = 0.92
    EXPECT_LT(dense, 1.0f);
    EXPECT_LT(faint, dense);
    EXPECT_GT(ParticleDrawer::reachOf(*outline, 128, 0.55f, 20.0f), dense);  // coarser levels spread
    EXPECT_EQ(ParticleDrawer::reachOf(*outline, 128, 0.001f, 400.0f), 0.0f);
}

}  // namespace
}  // namespace e2e
