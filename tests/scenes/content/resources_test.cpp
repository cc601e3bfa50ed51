// Every resource path the game loads resolves to a resource of the type it is loaded as:
// pictures, car models with every child the game looks up, decal and mark materials, skins
// with the custom styles the screens index, the tyre smoke, the fonts and the sound bank.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/gui/gui.h"
#include "engine/resources/material.h"
#include "engine/resources/mesh.h"
#include "engine/resources/model.h"
#include "engine/resources/particle_effect.h"
#include "engine/resources/resources.h"
#include "engine/resources/texture.h"

namespace {

using namespace engine;

// Two tests walk this whole list, and its length is also the number of distinct body shapes
// expected of the cars, so a car added here needs a body whose rounded size matches no other.
const std::vector<std::string> kCarModels = {
    "ASTON/ruvozar_VELTRA", "VIPER/viper_fbx", "CORVETTE/corvette_fbx", "HOLDEN/holden_fbx", "SLS/sls_fbx", "CITROEN/CITROEN",
    "BMWZ4GT/Z4_FBX",       "FERRARI/ferrari_fbx", "SUBARUGT/subaru_fbx", "HONDA/honda_fbx", "hotrod/hotrod_fbx"};

// Returns the first node with exactly this name, or null. The pointer goes into the model's own
// node list, so the model must outlive it.
const Model::Node* findNode(const Model& m, const std::string& name) {
    for (const auto& n : m.nodes)
        if (n.name == name) return &n;
    return nullptr;
}

// No engine is running in this test. Under a headless one pictures load as their sizes alone, and
// the check on the pixel count would fail.
TEST(GameResources, EveryPictureIsATexture) {
    const std::vector<std::string> pictures = {
        "gui/shifter/clock", "gui/shifter/needle", "gui/shifter/light/lightRed", "gui/shifter/light/lightYellow",
        "gui/shifter/light/lightGreen", "RdySetGo/READY_MESSAGE", "RdySetGo/SET_MESSAGE", "RdySetGo/GO_MESSAGE",
        "gui/locked/locked", "showroom/bars/barGreen", "showroom/bars/barYellow", "showroom/bars/barBlack",
        "gui/engine/engine", "TUNE/PNG2/checkedicon", "gui/parts/intercooler", "gui/parts/camshaft", "gui/parts/shocks",
        "gui/parts/turbo", "gui/parts/tyres", "settings/background", "gui/gameover/background", "facep/player",
        "gui/icon/icon"};
    for (const auto& p : pictures) {
        auto t = Resources::load<Texture>(p);
        ASSERT_TRUE(t) << p;
        EXPECT_GT(t->width, 0) << p;
        // Four bytes per pixel. The cast comes first so that the whole product is worked out in
        // size_t and not in int.
        EXPECT_EQ(t->pixels.size(), static_cast<std::size_t>(t->width) * t->height * 4) << p;
    }
}

TEST(GameResources, GaugeNeedleTurnsAboutThePictureCentre) {
    // The overlay turns the needle about the centre of the gauge rectangle, so the needle's
    // hub must sit at the picture's centre and both pictures must be square.
    auto clock = Resources::load<Texture>("gui/shifter/clock");
    auto needle = Resources::load<Texture>("gui/shifter/needle");
    ASSERT_TRUE(clock && needle);
    EXPECT_EQ(clock->width, clock->height);
    // This one is an assertion because the checks below use half the width as both column and row,
    // which stays inside the picture only when it is square.
    ASSERT_EQ(needle->width, needle->height);
    // Pixels lie row by row from the top, four bytes each with alpha last. In a picture 256 wide,
    // the point (128, 128) is at (128 * 256 + 128) * 4 + 3 = byte 131587.
    auto alpha = [&](int x, int y) { return needle->pixels[(static_cast<std::size_t>(y) * needle->width + x) * 4 + 3]; };
    // The centre, from which the last two checks step three tenths of the height down and up: in a
    // 100 pixel picture c is 50 and they read rows 80 and 20.
    int c = needle->width / 2;
    EXPECT_GT(alpha(c, c), 200);
    // A point near the corner must be fully clear, or the needle's square would show over the
    // gauge as it turns.
    EXPECT_EQ(alpha(2, 2), 0);
    // Pointing down at 0 degrees: opaque below the hub, clear above it at the same distance.
    EXPECT_GT(alpha(c, c + needle->height * 3 / 10), 100);
    EXPECT_LT(alpha(c, c - needle->height * 3 / 10), 20);
}

TEST(GameResources, SixteenRivalFacesInTheFaceFolder) {
    auto faces = Resources::loadAll<Texture>("face");
    // The count is exact, so a picture added to or taken from the folder fails here.
    ASSERT_EQ(faces.size(), 16u);
    for (const auto& f : faces) {
        ASSERT_TRUE(f);
        EXPECT_GT(f->width, 0);
    }
}

TEST(GameResources, EveryCarModelHasTheNamedChildren) {
    std::vector<std::string> children = {"FL", "FR", "RL", "RR", "stopsvjetlo", "farsvjetlo", "plamen", "SASIJA", "HAUBA0", "HAUBA1", "BLOWER"};
    // Adds SPOJLER0 to SPOJLER6, which makes 18 names that every model must have.
    for (int i = 0; i <= 6; ++i) children.push_back("SPOJLER" + std::to_string(i));
    std::set<std::string> bodies;
    for (const auto& path : kCarModels) {
        auto m = Resources::load<Model>(path);
        ASSERT_TRUE(m) << path;
        for (const auto& c : children) {
            const Model::Node* n = findNode(*m, c);
            ASSERT_TRUE(n) << path << " lacks " << c;
            // A negative index means a node without a mesh. The code below casts these indices to
            // size_t, where -1 would become a huge number, so the test stops here first. The later
            // lookups of the body and wheels rely on this loop and do not check again.
            ASSERT_GE(n->mesh, 0) << path << " " << c << " has no mesh";
        }
        // The body carries exactly one submesh: the decal material is drawn over it again.
        const Model::Node* body = findNode(*m, "SASIJA");
        const auto& entry = m->meshes[static_cast<std::size_t>(body->mesh)];
        ASSERT_EQ(entry.mesh->submeshes.size(), 1u) << path;
        ASSERT_EQ(entry.mesh->uv.size(), entry.mesh->vertices.size()) << path;
        Vec3 size = entry.mesh->boundsMax() - entry.mesh->boundsMin();
        std::ostringstream key;
        // The body's size in steps of 0.02 units serves as its fingerprint: 1.8 by 1.2 by 4.4
        // gives "90x60x220". Two cars count as sharing a body only when all three rounded sizes
        // agree.
        key << std::lround(size.x * 50) << "x" << std::lround(size.y * 50) << "x" << std::lround(size.z * 50);
        bodies.insert(key.str());
        float uMin = 1e9f, uMax = -1e9f;
        // The limits start far outside any real coordinate, so the first vertex replaces both.
        // With no coordinates at all they would stay there and fail the two checks below, which
        // want u to span the full width of the picture.
        for (const auto& uv : entry.mesh->uv) uMin = std::min(uMin, uv.x), uMax = std::max(uMax, uv.x);
        EXPECT_NEAR(uMin, 0.0f, 0.01f) << path;
        EXPECT_NEAR(uMax, 1.0f, 0.01f) << path;
        // Wheels spin about their own x axis: each wheel's origin is its axle centre, on the
        // proper side of the car, and its rim is round about that axle.
        for (const char* w : {"FL", "FR", "RL", "RR"}) {
            const Model::Node* n = findNode(*m, w);
            const Mesh& wheel = *m->meshes[static_cast<std::size_t>(n->mesh)].mesh;
            Vec3 lo = wheel.boundsMin(), hi = wheel.boundsMax();
            EXPECT_NEAR(lo.y, -hi.y, 0.01f) << path << " " << w;
            EXPECT_NEAR(lo.z, -hi.z, 0.01f) << path << " " << w;
            EXPECT_NEAR(hi.y - lo.y, hi.z - lo.z, 0.01f) << path << " " << w;
            // The wheel is centred on its origin, so hi.y is its radius. With a radius of 0.33 and
            // the origin at height 0.33, the lowest point is at 0, the ground.
            EXPECT_NEAR(n->translation.y, hi.y, 0.02f) << path << " " << w << " does not stand on the ground";
            bool left = w[1] == 'L';  // as displayed, the car's left is -x
            EXPECT_EQ(n->translation.x < 0, left) << path << " " << w;
            // The first letter of the name gives the axle and the second the side; the front of
            // the car is towards +z.
            bool front = w[0] == 'F';
            EXPECT_EQ(n->translation.z > 0, front) << path << " " << w;
        }
    }
    EXPECT_EQ(bodies.size(), kCarModels.size()) << "two cars share a body shape";
}

// Each wheel's coarser copy, drawn at low detail: fewer triangles, the same outline, and
// every triangle wound to face where its normals point (a face wound the wrong way is culled
// and leaves a hole where it should close the wheel).
TEST(GameResources, CoarserWheelsKeepTheirOutlineAndFaceOutward) {
    // Counts triangles whose winding disagrees with their normals. The cross product of two edges
    // points to the side from which the corners run anticlockwise; a negative dot product with the
    // summed corner normals means that side faces inward. Only the sign matters, so nothing is
    // normalised.
    auto facingWrongWay = [](const Mesh& mesh) {
        int wrong = 0;
        for (const auto& sub : mesh.submeshes)
            for (std::size_t i = 0; i + 2 < sub.size(); i += 3) {
                const Vec3 a = mesh.vertices[sub[i]], b = mesh.vertices[sub[i + 1]], c = mesh.vertices[sub[i + 2]];
                const Vec3 face = glm::cross(b - a, c - a);
                const Vec3 n = mesh.normals[sub[i]] + mesh.normals[sub[i + 1]] + mesh.normals[sub[i + 2]];
                // A triangle with next to no area has no usable direction, so it is left out of
                // the count.
                if (glm::length(face) > 1e-10f && glm::dot(face, n) < 0.0f) ++wrong;
            }
        return wrong;
    };
    auto triangles = [](const Mesh& mesh) {
        std::size_t n = 0;
        for (const auto& sub : mesh.submeshes) n += sub.size() / 3;
        return n;
    };
    for (const auto& path : kCarModels) {
        auto m = Resources::load<Model>(path);
        ASSERT_TRUE(m) << path;
        for (const char* w : {"FL", "FR", "RL", "RR"}) {
            SCOPED_TRACE(path + " " + w);
            const Mesh& wheel = *m->meshes[static_cast<std::size_t>(findNode(*m, w)->mesh)].mesh;
            ASSERT_TRUE(wheel.coarser);
            const Mesh& coarse = *wheel.coarser;
            // Whole-number division: for a wheel of 401 triangles the limit is 200, so the copy
            // may have at most 199.
            EXPECT_LT(triangles(coarse), triangles(wheel) / 2);
            EXPECT_EQ(coarse.submeshes.size(), wheel.submeshes.size());
            // Ten segments round: the coarse tyre reaches cos 18 degrees of the radius between them.
            const float across = wheel.boundsMax().y - wheel.boundsMin().y;
            // Where a flat side falls on an axis, the coarse tyre is short by 1 - 0.951 = 0.049 of
            // the radius, about 0.0245 of the diameter, which is within the 0.03 allowed. The
            // width along x gets the same allowance, also measured from the diameter.
            for (int axis = 0; axis < 3; ++axis) {
                EXPECT_NEAR(coarse.boundsMin()[axis], wheel.boundsMin()[axis], 0.03f * across) << axis;
                EXPECT_NEAR(coarse.boundsMax()[axis], wheel.boundsMax()[axis], 0.03f * across) << axis;
            }
            EXPECT_EQ(facingWrongWay(wheel), 0);
            EXPECT_EQ(facingWrongWay(coarse), 0);
        }
    }
}

// Only the first car's spoilers are compared, by overall size in steps of 0.05 units. Two of
// different form but the same rounded size would count as one and fail the test.
TEST(GameResources, SpoilersDifferInShape) {
    auto m = Resources::load<Model>(kCarModels[0]);
    ASSERT_TRUE(m);
    std::set<std::string> shapes;
    for (int i = 0; i <= 6; ++i) {
        const Model::Node* n = findNode(*m, "SPOJLER" + std::to_string(i));
        ASSERT_TRUE(n);
        const Mesh& s = *m->meshes[static_cast<std::size_t>(n->mesh)].mesh;
        Vec3 size = s.boundsMax() - s.boundsMin();
        std::ostringstream key;
        key << std::lround(size.x * 20) << "x" << std::lround(size.y * 20) << "x" << std::lround(size.z * 20);
        shapes.insert(key.str());
    }
    EXPECT_EQ(shapes.size(), 7u);
}

TEST(GameResources, DecalAndMarkMaterialsAreBlendedPictures) {
    std::vector<std::string> paths;
    for (int i = 0; i <= 9; ++i) paths.push_back("DECALS/DECAL" + std::to_string(i));
    paths.push_back("tracks/tyretrack");
    for (const auto& p : paths) {
        auto m = Resources::load<Material>(p);
        ASSERT_TRUE(m) << p;
        // Without alpha blending the clear parts of a decal would cover the body it is drawn over.
        EXPECT_EQ(m->blend, Material::Blend::Alpha) << p;
        ASSERT_TRUE(m->texture) << p;
        EXPECT_GT(m->texture->width, 0) << p;
    }
}

TEST(GameResources, TyreSmokeIsAParticleEffect) {
    auto fx = Resources::load<ParticleEffect>("tyresmoke/tyresmoke");
    ASSERT_TRUE(fx);
    EXPECT_GT(fx->rate, 0.0f);
    EXPECT_GT(fx->lifetime, 0.0f);
    EXPECT_TRUE(fx->texture);
}

struct SkinCase {
    const char* path;
    // A lower limit, so a skin may gain styles without failing; each index in withPicture lies
    // below it.
    std::size_t minCustom;
    std::vector<std::size_t> withPicture;  // styles that draw a picture (buttons without captions)
};

TEST(GameResources, SkinsHaveTheIndexedStyles) {
    const std::vector<SkinCase> cases = {
        {"gui/shifter/shifterskin", 8, {0, 1, 5, 6}},
        {"showroom/skinV2", 18, {0, 1, 2, 3}},
        {"TUNE/PNG/skin", 10, {0, 4, 5}},
        {"TUNE/PNG/colors/color_skn", 8, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"settings/skin", 9, {4}},
        {"gui/requirements/requirementskin", 1, {}},
        {"gui/gameover/gameoverskin", 3, {0}},
        {"gui/ladder/ladderskin", 1, {}},
    };
    // The error count is compared with its value before the loads, so errors logged earlier in the
    // process do not matter.
    int errorsBefore = Log::count(LogLevel::Error);
    for (const auto& c : cases) {
        auto s = Resources::load<Skin>(c.path);
        ASSERT_TRUE(s) << c.path;
        EXPECT_GE(s->customStyles.size(), c.minCustom) << c.path;
        for (auto i : c.withPicture) {
            // The size check above lets the test go on after a failure, so this assertion guards
            // the indexing that follows.
            ASSERT_LT(i, s->customStyles.size()) << c.path;
            EXPECT_TRUE(s->customStyles[i].normal.background) << c.path << " style " << i;
        }
        EXPECT_FALSE(Resources::resolve(s->font, ".ttf").empty()) << c.path << " font " << s->font;
    }
    EXPECT_EQ(Log::count(LogLevel::Error), errorsBefore) << "a skin names a picture that is missing";
    // The swatches follow the paint table: white, black, gray, yellow, red, orange, blue, green.
    auto sw = Resources::load<Skin>("TUNE/PNG/colors/color_skn");
    ASSERT_TRUE(sw);
    auto rgb = [&](std::size_t i) {
        const auto& t = *sw->customStyles[i].normal.background;
        // Byte offset of the middle pixel, away from any border: for a picture 64 by 32 it is (16
        // * 64 + 32) * 4 = 4224.
        std::size_t at = (static_cast<std::size_t>(t.height / 2) * t.width + t.width / 2) * 4;
        return std::vector<int>{t.pixels[at], t.pixels[at + 1], t.pixels[at + 2]};
    };
    EXPECT_GT(rgb(0)[0], 200);                // white
    EXPECT_LT(rgb(1)[0], 80);                 // black
    // The coloured swatches are judged by one channel's lead over another, which leaves the exact
    // shade free.
    EXPECT_GT(rgb(4)[0], rgb(4)[1] + 40);     // red
    EXPECT_GT(rgb(6)[2], rgb(6)[0] + 40);     // blue
    EXPECT_GT(rgb(7)[1], rgb(7)[0] + 30);     // green
}

TEST(GameResources, BankHasEveryEventWithItsSamples) {
    std::string path = Resources::resolve("audio/bank", ".json");
    ASSERT_FALSE(path.empty());
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<SoundDef> defs;
    ASSERT_TRUE(Audio::parseBank(text.str(), defs));
    const std::vector<std::string> events = {"event:/mustang", "event:/ferrari", "event:/inline4", "event:/fmodorig", "event:/mustang2",
                                             "event:/squiel",  "event:/blowoff", "event:/beep",    "event:/menumusic"};
    std::set<std::string> engineSamples;
    for (const auto& e : events) {
        const SoundDef* d = nullptr;
        // There is no early exit, so if the bank lists a path twice the last entry is the one
        // checked.
        for (const auto& x : defs)
            if (x.path == e) d = &x;
        ASSERT_TRUE(d) << e;
        std::string wav = Resources::resolve(d->sample, ".wav");
        ASSERT_FALSE(wav.empty()) << e << " " << d->sample;
        // 16-bit mono PCM.
        std::ifstream f(wav, std::ios::binary);
        // Zeroed first, so a file too short to fill the header fails the format checks. The fixed
        // offsets hold for the plain 44-byte WAV header, with the data size in its last four
        // bytes; numbers are stored low byte first.
        unsigned char h[44] = {};
        f.read(reinterpret_cast<char*>(h), 44);
        EXPECT_EQ(h[20] | h[21] << 8, 1) << wav;
        EXPECT_EQ(h[22] | h[23] << 8, 1) << wav;
        EXPECT_EQ(h[34] | h[35] << 8, 16) << wav;
        // Engine sounds need a base speed, a loop and an off-load sample, and each of their rpm
        // layers needs both of its samples too.
        if (d->kind == "engine") {
            EXPECT_GT(d->baseRpm, 0.0f) << e;
            EXPECT_TRUE(d->loop) << e;
            EXPECT_FALSE(Resources::resolve(d->offLoadSample, ".wav").empty()) << e;
            engineSamples.insert(d->sample);
            for (const auto& layer : d->rpmLayers)
                for (const std::string& sample : {layer.sample, layer.offLoadSample})
                    EXPECT_FALSE(Resources::resolve(sample, ".wav").empty()) << e << " " << sample;
        }
        if (e == "event:/menumusic") {
            // The top byte is cast before the shift because a value of 128 or more would overflow
            // a signed int.
            unsigned rate = h[24] | h[25] << 8 | h[26] << 16 | static_cast<unsigned>(h[27]) << 24;
            unsigned bytes = h[40] | h[41] << 8 | h[42] << 16 | static_cast<unsigned>(h[43]) << 24;
            // Two bytes per mono sample: at 44100 Hz a minute takes 5,292,000 bytes. Dividing by
            // 2.0 keeps the fraction of a second.
            EXPECT_GE(bytes / 2.0 / rate, 60.0) << "music loop shorter than a minute";
        }
    }
    // The set drops repeats, so it reaches five only if five events are of the engine kind and
    // each has its own main sample.
    EXPECT_EQ(engineSamples.size(), 5u) << "the five engine events share a sound";
}

}  // namespace
