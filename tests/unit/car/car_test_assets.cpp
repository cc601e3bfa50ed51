/*
 * Builds a throwaway asset folder and a test world, so car code can load models, decals and sounds
 * without real game data. Constructing TestAssets points the engine's resource roots at the folder
 * and fills in the shared files; destroying it puts the old roots back and deletes the folder. Car
 * models are not among the shared files, so a test calls writeCarModel before loading a car. Text
 * and binary files alike go through writeFile, which also drops the resource cache. CarWorld adds
 * the harness, a ground and counters over live objects and audio calls.
 */
#include "car_test_assets.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/resources/resources.h"
#include "engine/scene/world.h"
#include "progress/database.h"

namespace car_test {

namespace fs = std::filesystem;
using nlohmann::json;

const std::vector<std::string>& allCarChildren() {
    static const std::vector<std::string> names{
        "FL", "FR", "RL", "RR", "stopsvjetlo", "farsvjetlo", "plamen", "SASIJA", "HAUBA0", "HAUBA1", "BLOWER",
        "SPOJLER0", "SPOJLER1", "SPOJLER2", "SPOJLER3", "SPOJLER4", "SPOJLER5", "SPOJLER6"};
    return names;
}

namespace {

// Copies raw bytes in host order; data must not point into out, since the insert may reallocate
// it.
void appendBytes(std::vector<unsigned char>& out, const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    out.insert(out.end(), p, p + n);
}

// GLB integers are little-endian, so this relies on a little-endian host.
void appendU32(std::vector<unsigned char>& out, std::uint32_t v) { appendBytes(out, &v, 4); }

// A glTF binary whose nodes share one small triangle mesh with one white material. The
// wheels hang under a "KOTACI" node so that children are found at any depth.
std::vector<unsigned char> carGlb(const std::set<std::string>& without) {
    const float pos[9] = {-0.5f, 0, 0, 0.5f, 0, 0, 0, 0.5f, 0};
    const float nrm[9] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    const float uv[6] = {0, 0, 1, 0, 0, 1};
    // Only three indices are used; the fourth brings the block from 6 to 8 bytes, for a buffer of
    // 36 + 36 + 24 + 8 = 104 bytes.
    const std::uint16_t idx[4] = {0, 1, 2, 0};  // last one is padding
    std::vector<unsigned char> bin;
    appendBytes(bin, pos, sizeof pos);
    appendBytes(bin, nrm, sizeof nrm);
    appendBytes(bin, uv, sizeof uv);
    appendBytes(bin, idx, sizeof idx);

    json doc;
    doc["asset"] = {{"version", "2.0"}};
    doc["buffers"] = json::array({{{"byteLength", bin.size()}}});
    // Offsets follow the append order above: 0, 36, 72, then 36 + 36 + 24 = 96. Changing an array
    // means changing these too.
    doc["bufferViews"] = json::array({{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", 36}},
                                      {{"buffer", 0}, {"byteOffset", 36}, {"byteLength", 36}},
                                      {{"buffer", 0}, {"byteOffset", 72}, {"byteLength", 24}},
                                      {{"buffer", 0}, {"byteOffset", 96}, {"byteLength", 6}}});
    // Component type 5126 is float and 5123 is unsigned short, matching the C++ arrays. glTF
    // requires min and max on positions, and they must agree with pos.
    doc["accessors"] = json::array(
        {{{"bufferView", 0}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"},
          {"min", {-0.5, 0, 0}}, {"max", {0.5, 0.5, 0}}},
         {{"bufferView", 1}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"}},
         {{"bufferView", 2}, {"componentType", 5126}, {"count", 3}, {"type", "VEC2"}},
         {{"bufferView", 3}, {"componentType", 5123}, {"count", 3}, {"type", "SCALAR"}}});
    doc["materials"] = json::array({{{"name", "paint"}, {"pbrMetallicRoughness", {{"baseColorFactor", {1, 1, 1, 1}}}}}});
    doc["meshes"] = json::array(
        {{{"primitives", json::array({{{"attributes", {{"POSITION", 0}, {"NORMAL", 1}, {"TEXCOORD_0", 2}}},
                                       {"indices", 3}, {"material", 0}}})}}});

    json nodes = json::array();
    json roots = json::array();
    json wheels = json::array();
    // Reads the first two letters, so the name needs at least two: "RL" gives x -0.8 and z -1.2.
    auto wheelPlace = [](const std::string& n) -> json {
        const float x = n[1] == 'L' ? -0.8f : 0.8f;
        const float z = n[0] == 'F' ? 1.3f : -1.2f;
        return {x, 0.35f, z};
    };
    for (const std::string& name : allCarChildren()) {
        if (without.count(name)) continue;
        json node = {{"name", name}, {"mesh", 0}};
        const bool wheel = name.size() == 2 && (name[0] == 'F' || name[0] == 'R');
        if (wheel) node["translation"] = wheelPlace(name);
        // A node's index is its place in this array, so it is taken right after the push. Names
        // left out leave no gap.
        nodes.push_back(node);
        (wheel ? wheels : roots).push_back(nodes.size() - 1);
    }
    // Added last, once the wheels' indices are known. With no names left out, the wheels are nodes
    // 0 to 3 and this one is 18.
    nodes.push_back({{"name", "KOTACI"}, {"children", wheels}});
    roots.push_back(nodes.size() - 1);
    doc["nodes"] = nodes;
    doc["scenes"] = json::array({{{"nodes", roots}}});
    doc["scene"] = 0;

    // GLB chunks must be multiples of four bytes, JSON padded with spaces and binary with zeros.
    // Padding comes first because the lengths below count it.
    std::string text = doc.dump();
    while (text.size() % 4) text += ' ';
    while (bin.size() % 4) bin.push_back(0);
    std::vector<unsigned char> out;
    appendU32(out, 0x46546C67);  // "glTF"
    appendU32(out, 2);
    // The total covers the 12-byte file header and an 8-byte header before each chunk.
    appendU32(out, static_cast<std::uint32_t>(12 + 8 + text.size() + 8 + bin.size()));
    appendU32(out, static_cast<std::uint32_t>(text.size()));
    appendU32(out, 0x4E4F534A);  // "JSON"
    appendBytes(out, text.data(), text.size());
    appendU32(out, static_cast<std::uint32_t>(bin.size()));
    appendU32(out, 0x004E4942);  // "BIN\0"
    appendBytes(out, bin.data(), bin.size());
    return out;
}

}  // namespace

TestAssets::TestAssets() {
    std::string pattern = (fs::temp_directory_path() / "car-assets-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern holds the real path afterwards.
    if (mkdtemp(pattern.data())) root_ = pattern;
    // Saved before the roots are replaced, or the destructor would restore the temporary folder.
    oldRoots_ = engine::Resources::roots();
    engine::Resources::setRoots({root_});

    // Each decal gets its own glossiness, 0.7 for DECAL7, which tells a test which one was loaded.
    for (int i = 0; i < 10; ++i)
        writeFile("DECALS/DECAL" + std::to_string(i) + ".material.json",
                  R"({"color": [1, 1, 1, 1], "blend": "alpha", "glossiness": 0.)" + std::to_string(i) + "}");
    writeFile("tracks/tyretrack.material.json", R"({"color": [0.1, 0.1, 0.1, 0.8], "blend": "alpha"})");
    writeFile("tyresmoke/tyresmoke.particles.json", R"({"rate": 40, "lifetime": 1.0})");
    writeBank();
}

TestAssets::~TestAssets() {
    engine::Resources::setRoots(oldRoots_);
    // With an error code, a failed removal is not thrown out of the destructor.
    std::error_code ec;
    if (!root_.empty()) fs::remove_all(root_, ec);
}

void TestAssets::writeFile(const std::string& relative, const std::string& text) {
    const fs::path p = fs::path(root_) / relative;
    fs::create_directories(p.parent_path());
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // cache is cleared. Binary mode keeps model bytes unaltered.
    std::ofstream(p, std::ios::binary) << text;
    engine::Resources::clearCache();
}

// Removing a file that does not exist is no error; clearing the cache stops an earlier load from
// hiding the removal.
void TestAssets::removeFile(const std::string& relative) {
    std::error_code ec;
    fs::remove(fs::path(root_) / relative, ec);
    engine::Resources::clearCache();
}

// carID indexes the model table unchecked. The explicit length matters because the model contains
// zero bytes, which would cut a plain C string short.
void TestAssets::writeCarModel(int carID, const std::set<std::string>& without) {
    const std::vector<unsigned char> glb = carGlb(without);
    writeFile(std::string(Database::autoModelFile[static_cast<std::size_t>(carID)]) + ".glb",
              std::string(reinterpret_cast<const char*>(glb.data()), glb.size()));
}

// Rewrites the whole bank, so events dropped by an earlier call return unless listed again.
// Entries in without must be full paths such as "event:/beep".
void TestAssets::writeBank(const std::set<std::string>& without) {
    json events = json::array();
    for (const char* path : {"event:/mustang", "event:/ferrari", "event:/inline4", "event:/fmodorig", "event:/mustang2"})
        if (!without.count(path))
            events.push_back({{"path", path}, {"kind", "engine"}, {"sample", "audio/engine"}, {"loop", true}, {"baseRpm", 3000}});
    for (const char* path : {"event:/squiel", "event:/menumusic"})
        if (!without.count(path)) events.push_back({{"path", path}, {"kind", "loop"}, {"sample", "audio/loop"}, {"loop", true}});
    for (const char* path : {"event:/blowoff", "event:/beep"})
        if (!without.count(path)) events.push_back({{"path", path}, {"kind", "oneshot"}, {"sample", "audio/shot"}});
    writeFile("audio/bank.json", json{{"events", events}}.dump(1));
}

CarWorld::CarWorld(std::uint64_t seed) {
    engine::testing::HarnessOptions o;
    o.seed = seed;
    harness = std::make_unique<engine::testing::Harness>(o);
}

// The box is one unit thick and centred half a unit below height, so its top lies at height: for 0
// it spans -1 to 0.
engine::GameObject* CarWorld::addGround(float height) {
    engine::GameObject* g = world().createObject("ground");
    g->transform().setLocalPosition({0.0f, height - 0.5f, 0.0f});
    auto* c = g->addComponent<engine::Collider>();
    c->size = {400.0f, 1.0f, 4000.0f};
    return g;
}

// Destroyed objects can still be in the world's list, so they are skipped.
int CarWorld::countLive(const std::string& name) const {
    int n = 0;
    for (const auto& o : harness->world().objects())
        if (!o->destroyed() && o->name() == name) ++n;
    return n;
}

// An empty path matches every path. The count spans the whole call log, so to measure one action
// compare the counts before and after it.
int CarWorld::countAudio(engine::AudioCall::Kind kind, const std::string& path) const {
    int n = 0;
    for (const auto& c : engine::Audio::calls())
        if (c.kind == kind && (path.empty() || c.path == path)) ++n;
    return n;
}

}  // namespace car_test
