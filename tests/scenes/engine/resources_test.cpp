// Resources by path: typed lookup, one log line per bad load, the cache, the JSON formats,
// PNG pictures and glTF binaries (written here with tinygltf), and decoders fed damaged bytes.
#include <gtest/gtest.h>

#include <cfloat>
#include <sstream>

#include <stb/stb_image_write.h>
#include <tiny_gltf.h>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/gui/gui.h"
#include "engine/resources/material.h"
#include "engine/resources/mesh.h"
#include "engine/resources/model.h"
#include "engine/resources/particle_effect.h"
#include "engine/resources/resources.h"
#include "engine/resources/texture.h"
#include "engine/testing/harness.h"
#include "temp_assets.h"

namespace {
using namespace engine;

// Builds a w by h picture of four bytes per pixel: the given red, zero green and blue from the
// vector's zero fill, and full alpha. Callers can check the decoded first byte against the red
// they passed in.
std::vector<unsigned char> pngBytes(int w, int h, std::uint8_t red) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w * h * 4));
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = red;
        px[i + 3] = 255;
    }
    std::vector<unsigned char> out;
    // stb hands the encoded bytes to the callback, with &out arriving as ctx. The callback appends
    // rather than assigns, so output delivered in several pieces would still join up in order. The
    // last argument, w * 4, is the row stride in bytes, as the rows are packed without gaps.
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            auto* o = static_cast<std::vector<unsigned char>*>(ctx);
            o->insert(o->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
        },
        &out, w, h, 4, px.data(), w * 4);
    return out;
}

// A car: root "car" with "body" (a red triangle, no normals in the file) and "wheel_FL".
std::vector<unsigned char> carGlb() {
    tinygltf::Model m;
    m.asset.version = "2.0";
    tinygltf::Buffer buffer;
    const float pos[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const std::uint16_t idx[3] = {0, 1, 2};
    // 36 bytes of positions and 6 of indices make 42; the two extra bytes, zero-filled by resize,
    // bring the buffer to 44, a multiple of four as binary glTF chunks need.
    buffer.data.resize(sizeof pos + sizeof idx + 2);
    std::memcpy(buffer.data.data(), pos, sizeof pos);
    std::memcpy(buffer.data.data() + sizeof pos, idx, sizeof idx);
    m.buffers.push_back(buffer);
    tinygltf::BufferView posView;
    posView.buffer = 0;
    posView.byteLength = sizeof pos;
    tinygltf::BufferView idxView;
    idxView.buffer = 0;
    // The indices start at byte 36, straight after the nine floats. Moving or resizing the
    // positions means changing this offset too.
    idxView.byteOffset = sizeof pos;
    idxView.byteLength = sizeof idx;
    m.bufferViews = {posView, idxView};
    tinygltf::Accessor posAcc;
    posAcc.bufferView = 0;
    posAcc.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
    posAcc.type = TINYGLTF_TYPE_VEC3;
    posAcc.count = 3;
    // glTF requires bounds on a position accessor. These are the smallest and largest x, y and z
    // over the corners (0,0,0), (1,0,0) and (0,1,0).
    posAcc.minValues = {0, 0, 0};
    posAcc.maxValues = {1, 1, 0};
    tinygltf::Accessor idxAcc;
    idxAcc.bufferView = 1;
    idxAcc.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
    idxAcc.type = TINYGLTF_TYPE_SCALAR;
    idxAcc.count = 3;
    m.accessors = {posAcc, idxAcc};
    tinygltf::Material paint;
    paint.name = "paint";
    paint.pbrMetallicRoughness.baseColorFactor = {1, 0, 0, 1};
    // glTF's base material has no reflectivity, so it travels in the free-form extras; the
    // round-trip test reads 0.6 back from there.
    paint.extras = tinygltf::Value(tinygltf::Value::Object{{"reflectivity", tinygltf::Value(0.6)}});
    tinygltf::Material glass;
    glass.name = "glass";
    // The round-trip test expects this second material to come back alpha-blended and unlit, while
    // "paint", which sets neither a blend mode nor an emissive colour, must come back lit.
    glass.alphaMode = "BLEND";
    glass.emissiveFactor = {0.5, 0.5, 0.5};
    m.materials = {paint, glass};
    tinygltf::Primitive prim;
    prim.attributes["POSITION"] = 0;
    prim.indices = 1;
    prim.material = 0;
    prim.mode = TINYGLTF_MODE_TRIANGLES;
    // The second primitive shares the first one's positions and indices and differs only in its
    // material, so the file stores one triangle but describes two separately painted parts.
    tinygltf::Primitive prim2 = prim;
    prim2.material = 1;
    tinygltf::Mesh mesh;
    mesh.primitives = {prim, prim2};
    m.meshes.push_back(mesh);
    tinygltf::Node car, body, wheel;
    car.name = "car";
    // Children are positions in m.nodes, so 1 and 2 are right only while that list is filled as
    // car, body, wheel.
    car.children = {1, 2};
    body.name = "body";
    body.mesh = 0;
    wheel.name = "wheel_FL";
    wheel.translation = {1, 0, 1};
    // glTF stores a quaternion as x, y, z, w. With sine and cosine of 45 degrees this is a quarter
    // turn about y, which carries +z to +x; the test checks that direction.
    wheel.rotation = {0, 0.7071068, 0, 0.7071068};
    m.nodes = {car, body, wheel};
    tinygltf::Scene scene;
    scene.nodes = {0};
    m.scenes.push_back(scene);
    m.defaultScene = 0;

    tinygltf::TinyGLTF writer;
    std::ostringstream out;
    // The two flags are pretty printing off and binary output on, giving a .glb with its buffer
    // inside rather than JSON text.
    writer.WriteGltfSceneToStream(&m, out, false, true);
    const std::string s = out.str();
    return {s.begin(), s.end()};
}

// A glb whose buffer names a file on disk; the loader must not open it.
std::vector<unsigned char> externalBufferGlb(const std::string& file) {
    // Three positions of three floats take 3 x 12 = 36 bytes, which both byteLength values state.
    // The file name is pasted in unescaped, so it must hold no quote or backslash.
    std::string json = R"({"asset":{"version":"2.0"},"buffers":[{"uri":")" + file +
                       R"(","byteLength":36}],"bufferViews":[{"buffer":0,"byteLength":36}],)"
                       R"("accessors":[{"bufferView":0,"componentType":5126,"type":"VEC3","count":3}],)"
                       R"("meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],"nodes":[{"name":"n","mesh":0}]})";
    while (json.size() % 4) json += ' ';
    std::vector<unsigned char> out;
    // Writes the lowest byte first, as glb headers require: 2 becomes the bytes 2, 0, 0, 0.
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    out.insert(out.end(), {'g', 'l', 'T', 'F'});
    put32(2);
    // The total is the 12-byte file header, the 8-byte chunk header and the JSON. No binary chunk
    // follows, so the buffer's data can come only from the named file.
    put32(static_cast<std::uint32_t>(12 + 8 + json.size()));
    put32(static_cast<std::uint32_t>(json.size()));
    put32(0x4E4F534A);  // JSON
    out.insert(out.end(), json.begin(), json.end());
    return out;
}

// Gives each test its own temporary asset folder, which tests fill before asking Resources for
// paths relative to it.
class ResourcesTest : public ::testing::Test {
protected:
    // The captured log is shared by the whole process, so lines left by an earlier test would
    // spoil the exact counts made here.
    void SetUp() override { Log::clearCaptured(); }
    enginetest::TempAssets assets;
};

TEST_F(ResourcesTest, WrongTypeOrMissingPathGivesAnEmptyHandleAndOneLogLine) {
    assets.writeBytes("pics/clock.png", pngBytes(2, 3, 200));
    assets.write("mats/road.material.json", R"({ "color": [0.5, 0.5, 0.5] })");
    Log::setEcho(false);

    // The load sits in a function because the asked-for type is a template argument that differs
    // by row, and because each row is asked twice.
    struct Case {
        std::function<bool()> loadIsEmpty;
        const char* line;
    };
    // The first four rows name a file that exists as another type; the last two name nothing that
    // exists. The message is compared whole, so its wording is part of what is tested.
    const Case cases[] = {
        {[] { return !Resources::load<Material>("pics/clock"); }, "Resources: 'pics/clock' is a texture, not a material"},
        {[] { return !Resources::load<Texture>("mats/road"); }, "Resources: 'mats/road' is a material, not a texture"},
        {[] { return !Resources::load<Model>("mats/road"); }, "Resources: 'mats/road' is a material, not a model"},
        {[] { return !Resources::load<Skin>("pics/clock"); }, "Resources: 'pics/clock' is a texture, not a skin"},
        {[] { return !Resources::load<Texture>("pics/nothing"); }, "Resources: texture 'pics/nothing' not found"},
        {[] { return !Resources::load<ParticleEffect>(""); }, "Resources: particle effect '' not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Clearing before each row makes entry 0 this row's own line. The count of one after the
        // second request then covers both requests together.
        Log::clearCaptured();
        EXPECT_TRUE(c.loadIsEmpty());
        ASSERT_EQ(Log::captured().size(), 1u);
        EXPECT_EQ(Log::captured()[0].text, c.line);
        EXPECT_EQ(Log::captured()[0].level, LogLevel::Error);
        // Asked again: still empty, and the log is not flooded.
        EXPECT_TRUE(c.loadIsEmpty());
        EXPECT_EQ(Log::captured().size(), 1u);
    }

    // "pics/clock" was refused above as a material and as a skin. Those failures must not stop it
    // from loading as the texture it is, nor leave anything in the log.
    Log::clearCaptured();
    auto tex = Resources::load<Texture>("pics/clock");
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->width, 2);
    EXPECT_EQ(tex->height, 3);
    // 2 x 3 pixels of four channels are 24 bytes, and byte 0 is the red given to pngBytes.
    EXPECT_EQ(tex->pixels.size(), 24u);
    EXPECT_EQ(tex->pixels[0], 200);
    EXPECT_EQ(Resources::load<Texture>("pics/clock"), tex) << "cached by path";
    EXPECT_TRUE(Log::captured().empty());
}

TEST_F(ResourcesTest, RootsAreSearchedInOrder) {
    // Built after the fixture's own folder, and the later root wins: the same path exists in both,
    // and the rate must be 99, not 10.
    enginetest::TempAssets second;  // searched before `assets`
    assets.write("fx/smoke.particles.json", R"({ "rate": 10 })");
    second.write("fx/smoke.particles.json", R"({ "rate": 99 })");
    auto fx = Resources::load<ParticleEffect>("fx/smoke");
    ASSERT_TRUE(fx);
    EXPECT_FLOAT_EQ(fx->rate, 99);
    EXPECT_EQ(Resources::resolve("fx/smoke", ".particles.json"), second.root() + "/fx/smoke.particles.json");
}

TEST_F(ResourcesTest, JsonAssetsReadEveryField) {
    // The material, the particle effect and the skin below all refer to this picture by its path
    // without extension, so it has to exist before any of them is loaded.
    assets.writeBytes("tex/decal0.png", pngBytes(1, 1, 10));
    assets.write("mats/decal.material.json",
                 R"({ "color": [1, 0.5, 0.25, 0.75], "texture": "tex/decal0", "blend": "alpha", "glossiness": 0.9,
                      "reflectivity": 0.4, "unlit": true, "doubleSided": true, "tiling": [2, 3] })");
    assets.write("fx/smoke.particles.json",
                 R"({ "rate": 12, "lifetime": 2, "startSize": 0.1, "endSize": 3, "speed": 1.5, "spread": 0.2,
                      "gravity": [0, -1, 0], "startColor": [1, 1, 1], "endColor": [0, 0, 0, 0], "additive": true,
                      "maxParticles": 40, "texture": "tex/decal0" })");
    // The button has no "hover" entry, so the fallback to "normal" can be checked. Padding is read
    // as left, right, top, bottom, so [1, 2, 3, 4] gives right 2 and bottom 4.
    assets.write("gui/main.skin.json", R"({ "font": "fonts/Other",
        "button": { "fontSize": 30, "alignment": "LowerRight", "padding": [1, 2, 3, 4],
                    "normal": { "background": "tex/decal0", "textColor": [0, 1, 0] },
                    "active": { "textColor": [1, 0, 0] } },
        "customStyles": [ { "name": "shiftUp", "wordWrap": true }, { "name": "second", "bold": true } ] })");
    // Two kinds of bad file: well-formed JSON with an unknown blend name, and JSON that breaks
    // off. They are loaded only at the end of the test, so the empty-log check before that
    // concerns the good files.
    assets.write("mats/bad.material.json", R"({ "blend": "glitter" })");
    assets.write("mats/broken.material.json", R"({ "color": [1, )");

    auto mat = Resources::load<Material>("mats/decal");
    ASSERT_TRUE(mat);
    EXPECT_EQ(mat->color, Vec4(1, 0.5f, 0.25f, 0.75f));
    EXPECT_EQ(mat->texture, Resources::load<Texture>("tex/decal0"));
    EXPECT_EQ(mat->blend, Material::Blend::Alpha);
    EXPECT_FLOAT_EQ(mat->glossiness, 0.9f);
    EXPECT_FLOAT_EQ(mat->reflectivity, 0.4f);
    EXPECT_TRUE(mat->unlit);
    EXPECT_TRUE(mat->doubleSided);
    EXPECT_EQ(mat->tiling, Vec2(2, 3));

    auto fx = Resources::load<ParticleEffect>("fx/smoke");
    ASSERT_TRUE(fx);
    EXPECT_FLOAT_EQ(fx->lifetime, 2);
    EXPECT_EQ(fx->gravity, Vec3(0, -1, 0));
    // Three numbers leave alpha at 1, while the four given for endColor set it to 0.
    EXPECT_EQ(fx->startColor, Vec4(1, 1, 1, 1));
    EXPECT_EQ(fx->endColor, Vec4(0, 0, 0, 0));
    EXPECT_TRUE(fx->additive);
    EXPECT_EQ(fx->maxParticles, 40);
    EXPECT_TRUE(fx->texture);

    auto skin = Resources::load<Skin>("gui/main");
    ASSERT_TRUE(skin);
    EXPECT_EQ(skin->font, "fonts/Other");
    EXPECT_EQ(skin->button.fontSize, 30);
    EXPECT_EQ(skin->button.alignment, TextAnchor::LowerRight);
    EXPECT_EQ(skin->button.padding.right, 2);
    EXPECT_EQ(skin->button.padding.bottom, 4);
    EXPECT_TRUE(skin->button.normal.background);
    EXPECT_EQ(skin->button.hover.background, skin->button.normal.background) << "hover falls back to normal";
    EXPECT_EQ(skin->button.active.textColor, Vec4(1, 0, 0, 1));
    ASSERT_EQ(skin->customStyles.size(), 2u);
    EXPECT_EQ(skin->custom(0).name, "shiftUp");
    EXPECT_TRUE(skin->custom(0).wordWrap);
    EXPECT_TRUE(skin->custom(1).bold);
    EXPECT_TRUE(Log::captured().empty());

    // Numbers beyond float and int range are clamped, never converted out of range.
    assets.write("mats/huge.material.json", R"({ "glossiness": 1e300, "tiling": [-1e300, 2] })");
    // Whole-number fields stop at plus or minus 1000000000 rather than at the limits of int. The 3
    // beside the huge padding value must come through unchanged, so clamping works on each number
    // by itself.
    assets.write("gui/huge.skin.json", R"({ "label": { "fontSize": 1e300, "padding": [-1e300, 3] } })");
    auto huge = Resources::load<Material>("mats/huge");
    ASSERT_TRUE(huge);
    // 1e300 is a valid double but far above the largest float, about 3.4e38; the sign is kept, as
    // the tiling shows.
    EXPECT_EQ(huge->glossiness, FLT_MAX);
    EXPECT_EQ(huge->tiling, Vec2(-FLT_MAX, 2));
    auto hugeSkin = Resources::load<Skin>("gui/huge");
    ASSERT_TRUE(hugeSkin);
    EXPECT_EQ(hugeSkin->label.fontSize, 1000000000);
    EXPECT_EQ(hugeSkin->label.padding.left, -1000000000);
    EXPECT_EQ(hugeSkin->label.padding.right, 3);

    for (const char* bad : {"mats/bad", "mats/broken"}) {
        Log::clearCaptured();
        EXPECT_FALSE(Resources::load<Material>(bad)) << bad;
        EXPECT_EQ(Log::countContaining(bad), 1) << bad;
        EXPECT_EQ(Log::captured().size(), 1u);
    }
}

TEST_F(ResourcesTest, LoadAllGivesAFoldersResourcesInNameOrder) {
    // Written as c, a, b so that sorted results cannot come from creation order. The material
    // sharing the name "a" checks the filter by type, and "deeper/z" checks that subfolders are
    // left out.
    for (const char* name : {"c", "a", "b"}) assets.writeBytes(std::string("cars/thumbs/") + name + ".png", pngBytes(1, 1, 1));
    assets.write("cars/thumbs/a.material.json", "{}");
    assets.writeBytes("cars/thumbs/deeper/z.png", pngBytes(1, 1, 1));
    const auto all = Resources::loadAll<Texture>("cars/thumbs");
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->path, "cars/thumbs/a");
    EXPECT_EQ(all[1]->path, "cars/thumbs/b");
    EXPECT_EQ(all[2]->path, "cars/thumbs/c");
    EXPECT_EQ(Resources::loadAll<Material>("cars/thumbs").size(), 1u);
    EXPECT_TRUE(Resources::loadAll<Texture>("no/such/folder").empty());
}

TEST_F(ResourcesTest, GlbRoundTripMakesNamedChildObjects) {
    assets.writeBytes("cars/car0.glb", carGlb());
    auto model = Resources::load<Model>("cars/car0");
    ASSERT_TRUE(model) << (Log::captured().empty() ? "" : Log::captured().back().text);
    ASSERT_EQ(model->meshes.size(), 1u);
    const Mesh& mesh = *model->meshes[0].mesh;
    // The two primitives each bring their own three corners, 6 in all, so the second one's indices
    // 0, 1, 2 are shifted by 3 to become 3, 4, 5.
    EXPECT_EQ(mesh.vertices.size(), 6u);
    ASSERT_EQ(mesh.submeshes.size(), 2u);
    EXPECT_EQ(mesh.submeshes[1], (std::vector<std::uint32_t>{3, 4, 5}));
    ASSERT_EQ(mesh.normals.size(), 6u);
    // The edges (1,0,0) and (0,1,0) have the cross product (0,0,1), so the face normal points
    // along +z.
    EXPECT_NEAR(mesh.normals[0].z, 1.0f, 1e-6f) << "normals recomputed when the file has none";
    ASSERT_EQ(model->meshes[0].materials.size(), 2u);
    const Material& paint = *model->meshes[0].materials[0];
    EXPECT_EQ(paint.color, Vec4(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(paint.reflectivity, 0.6f);
    EXPECT_FALSE(paint.unlit);
    EXPECT_EQ(model->meshes[0].materials[1]->blend, Material::Blend::Alpha);
    EXPECT_TRUE(model->meshes[0].materials[1]->unlit);

    engine::testing::Harness h;
    GameObject* car = h.world().instantiate(*model, {0, 0, 5}, Quat(1, 0, 0, 0));
    GameObject* body = car->findChild("body");
    GameObject* wheel = car->findChild("wheel_FL");
    ASSERT_NE(body, nullptr);
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(body->transform().parent()->gameObject()->name(), "car");
    // The root is placed at z 5 and the wheel sits at z 1 within it, giving 6.
    EXPECT_NEAR(wheel->transform().position().z, 6.0f, 1e-5f);
    EXPECT_NEAR((wheel->transform().rotation() * Vec3(0, 0, 1)).x, 1.0f, 1e-5f);
    auto* mr = body->getComponent<MeshRenderer>();
    ASSERT_NE(mr, nullptr);
    // Compares pointers: repainting one car in the world must not change the model that other
    // instances are made from.
    EXPECT_NE(mr->materials[0], model->meshes[0].materials[0]) << "instances own copies";
    h.runFrames(1);
    EXPECT_EQ(h.engine().renderer().stats().objectsDrawn, 1);
    // One draw call for each of the body's two submeshes, though it counts as a single object.
    EXPECT_EQ(h.engine().renderer().stats().drawCalls, 2);
}

TEST_F(ResourcesTest, GlbNeverOpensExternalFiles) {
    // Exactly the 36 bytes the glb asks for, so a size mismatch cannot be the reason for refusing
    // it.
    const std::string secret = assets.write("secret.bin", std::string(36, '\x01'));
    const auto bytes = externalBufferGlb(secret);
    // A loader allowed to read files takes it: the file is well-formed.
    tinygltf::TinyGLTF open;
    tinygltf::Model gm;
    std::string err, warn;
    ASSERT_TRUE(open.LoadBinaryFromMemory(&gm, &err, &warn, bytes.data(), static_cast<unsigned>(bytes.size()), ""))
        << err;
    // The plain tinygltf load above succeeded on the same bytes, so an empty handle here comes
    // from decodeGlb's own refusal and not from a malformed file.
    EXPECT_FALSE(decodeGlb(bytes.data(), bytes.size(), "ext"));
}

// Whatever the bytes, the decoders return an empty handle or a model whose every index
// is in range.
void expectSaneModel(const std::shared_ptr<Model>& m) {
    // An empty handle is a proper answer to damaged bytes, so there is nothing more to check.
    if (!m) return;
    for (const auto& n : m->nodes) {
        // Compared as signed numbers, so a node with a negative mesh index passes. The child
        // indices below are cast to unsigned instead, which turns a negative one into a huge value
        // that fails.
        EXPECT_LT(n.mesh, static_cast<int>(m->meshes.size()));
        for (int c : n.children) EXPECT_LT(static_cast<std::size_t>(c), m->nodes.size());
    }
    for (const auto& e : m->meshes) {
        ASSERT_TRUE(e.mesh);
        EXPECT_EQ(e.mesh->normals.size(), e.mesh->vertices.size());
        // Materials pair with submeshes by position, so the two lists must be equally long.
        EXPECT_EQ(e.materials.size(), e.mesh->submeshes.size());
        for (const auto& sub : e.mesh->submeshes) {
            EXPECT_EQ(sub.size() % 3, 0u);
            // An ASSERT leaves this helper at the first bad index, which keeps one broken mesh
            // from reporting thousands of failures.
            for (auto i : sub) ASSERT_LT(i, e.mesh->vertices.size());
        }
    }
}

TEST_F(ResourcesTest, DecodersSurviveDamagedBytes) {
    const auto glb = carGlb();
    const auto png = pngBytes(4, 4, 7);
    // The undamaged bytes must decode first; otherwise the refusals below would prove nothing
    // about damage.
    ASSERT_TRUE(decodeGlb(glb.data(), glb.size(), "ok"));
    ASSERT_TRUE(decodePng(png.data(), png.size(), "ok"));
    EXPECT_FALSE(decodePng(nullptr, 0, "null"));
    EXPECT_FALSE(decodeGlb(nullptr, 0, "null"));

    // Every truncation.
    for (std::size_t n = 0; n < glb.size(); ++n) EXPECT_FALSE(decodeGlb(glb.data(), n, "cut")) << n;
    // No result is demanded for a shortened picture, unlike the shortened glb above, which must be
    // refused. Here the call only has to return.
    for (std::size_t n = 0; n < png.size(); ++n) decodePng(png.data(), n, "cut");

    // Every byte flipped, then random bytes after a valid header.
    for (std::size_t i = 0; i < glb.size(); ++i) {
        auto bad = glb;
        // Starts from a fresh copy each time, so exactly one byte is wrong. Flipping all eight
        // bits guarantees that it differs from the original.
        bad[i] ^= 0xFF;
        expectSaneModel(decodeGlb(bad.data(), bad.size(), "flip"));
    }
    for (std::size_t i = 0; i < png.size(); ++i) {
        auto bad = png;
        bad[i] ^= 0x55;
        if (auto t = decodePng(bad.data(), bad.size(), "flip")) {
            // Damage may change the size the picture claims, but the pixel buffer must still hold
            // four bytes for each pixel of that size.
            EXPECT_EQ(t->pixels.size(), static_cast<std::size_t>(t->width * t->height * 4));
        }
    }
    // A fixed seed makes a failing round repeat on the next run.
    RandomStream rng(99);
    for (int round = 0; round < 300; ++round) {
        auto bad = glb;
        // Positions start at 12, past the magic, version and length, so the damage lands in the
        // chunks rather than the file header. Positions may repeat, so up to eight bytes change in
        // a round.
        for (int k = 0; k < 8; ++k) bad[static_cast<std::size_t>(rng.range(12, static_cast<int>(bad.size())))] =
            static_cast<unsigned char>(rng.next());
        expectSaneModel(decodeGlb(bad.data(), bad.size(), "random"));
    }
}

}  // namespace
