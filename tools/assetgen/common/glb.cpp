/*
 * Gathers materials, meshes and nodes in three lists, then turns them into one binary glTF file.
 * Each adding call returns the index of its record, and later calls use that index to refer to it,
 * so a material comes before its mesh, and a mesh and a parent node before the node that names
 * them. Nothing is encoded until write(), which goes through materials, meshes and nodes in that
 * order. Pictures, vertices and indices all pass through BufferBuilder into a single byte buffer,
 * which is handed to the model last.
 */
#include "common/glb.h"

#include <cstdio>
#include <cstring>
#include <map>

#include <tiny_gltf.h>

#include "common/fs.h"

namespace assetgen {

int GlbWriter::material(const MaterialDef& m) {
    materials_.push_back(m);
    return static_cast<int>(materials_.size() - 1);
}

// Copies the geometry, so the caller may change or drop its builders afterwards. Null and empty
// builders are skipped, yet the mesh still gets an index even when no primitive remains.
int GlbWriter::mesh(const std::string& name, const std::vector<std::pair<const MeshBuilder*, int>>& prims) {
    MeshRec rec{name, {}};
    for (auto& [geo, mat] : prims)
        if (geo && !geo->empty()) rec.prims.push_back({*geo, mat});
    meshes_.push_back(std::move(rec));
    return static_cast<int>(meshes_.size() - 1);
}

// Stores the indices unchecked. The parent must have been added earlier, because write() links a
// child to a node record that already exists.
int GlbWriter::node(const std::string& name, int parent, int mesh, vec3 t, quat r, vec3 s) {
    nodes_.push_back({name, parent, mesh, t, r, s});
    return static_cast<int>(nodes_.size() - 1);
}

namespace {

// Grows the shared byte buffer and registers views and accessors in the model. Views hold offsets,
// not pointers, so they stay right when data reallocates.
struct BufferBuilder {
    std::vector<unsigned char> data;
    tinygltf::Model* model;
    // Pads to a multiple of 4 first, because glTF wants float and 32-bit index data aligned to its
    // component size. With 10 bytes already stored, two zeros are added and the view starts at 12;
    // the padding is not counted in its length.
    int view(const void* bytes, std::size_t size, int target) {
        while (data.size() % 4) data.push_back(0);
        std::size_t offset = data.size();
        data.resize(offset + size);
        std::memcpy(data.data() + offset, bytes, size);
        tinygltf::BufferView bv;
        bv.buffer = 0;
        bv.byteOffset = offset;
        bv.byteLength = size;
        if (target) bv.target = target;
        model->bufferViews.push_back(bv);
        return static_cast<int>(model->bufferViews.size() - 1);
    }
    // Describes a whole view from its first byte. Empty bounds are fine for normals, UVs and
    // indices; glTF requires them for POSITION.
    int accessor(int view, int componentType, std::size_t count, int type, std::vector<double> mn = {}, std::vector<double> mx = {}) {
        tinygltf::Accessor a;
        a.bufferView = view;
        a.componentType = componentType;
        a.count = count;
        a.type = type;
        a.minValues = std::move(mn);
        a.maxValues = std::move(mx);
        model->accessors.push_back(a);
        return static_cast<int>(model->accessors.size() - 1);
    }
};

}  // namespace

bool GlbWriter::write(const std::string& root, const std::string& rel) {
    tinygltf::Model model;
    model.asset.version = "2.0";
    model.asset.generator = "dragrace assetgen";
    BufferBuilder bb{{}, &model};

    // Keyed by address, so materials sharing one Image embed a single PNG, while equal pictures at
    // two addresses are stored twice. The images must stay alive until write() has run.
    std::map<const Image*, int> textureOf;
    for (const auto& m : materials_) {
        tinygltf::Material gm;
        gm.name = m.name;
        gm.pbrMetallicRoughness.baseColorFactor = {m.color.r, m.color.g, m.color.b, m.color.a};
        gm.pbrMetallicRoughness.metallicFactor = m.metallic;
        // glTF stores roughness, the opposite of glossiness: 0.3 becomes 0.7.
        gm.pbrMetallicRoughness.roughnessFactor = 1.0 - m.glossiness;
        gm.doubleSided = m.doubleSided;
        if (m.blend) gm.alphaMode = "BLEND";
        if (m.unlit) {
            // The base colour is repeated as emission at strength 1, so the surface shows its
            // colour without any light falling on it.
            gm.emissiveFactor = {m.color.r, m.color.g, m.color.b};
            tinygltf::Value::Object strength;
            strength["emissiveStrength"] = tinygltf::Value(1.0);
            gm.extensions["KHR_materials_emissive_strength"] = tinygltf::Value(strength);
        }
        // Core glTF materials have no reflectivity field, so it travels in extras, next to the
        // glossiness as it was given.
        tinygltf::Value::Object extras;
        extras["glossiness"] = tinygltf::Value(static_cast<double>(m.glossiness));
        extras["reflectivity"] = tinygltf::Value(static_cast<double>(m.reflectivity));
        gm.extras = tinygltf::Value(extras);
        if (m.texture) {
            auto it = textureOf.find(m.texture);
            if (it == textureOf.end()) {
                auto png = m.texture->encodePng();
                tinygltf::Image img;
                img.mimeType = "image/png";
                // Target 0 leaves the view's target unset, since PNG bytes are neither vertex nor
                // index data.
                img.bufferView = bb.view(png.data(), png.size(), 0);
                model.images.push_back(img);
                tinygltf::Texture tex;
                tex.source = static_cast<int>(model.images.size() - 1);
                model.textures.push_back(tex);
                it = textureOf.emplace(m.texture, static_cast<int>(model.textures.size() - 1)).first;
            }
            gm.pbrMetallicRoughness.baseColorTexture.index = it->second;
        }
        model.materials.push_back(gm);
    }
    // glTF requires an extension used anywhere in the file to be listed at the top level, once
    // however many materials use it.
    if (!model.extensionsUsed.size()) {
        bool anyUnlit = false;
        for (const auto& m : materials_) anyUnlit |= m.unlit;
        if (anyUnlit) model.extensionsUsed.push_back("KHR_materials_emissive_strength");
    }

    for (const auto& mr : meshes_) {
        tinygltf::Mesh gm;
        gm.name = mr.name;
        for (const auto& pr : mr.prims) {
            std::vector<float> pos, nor, uv;
            // The bounds start inside out, so the first vertex replaces both ends.
            std::vector<double> mn{1e30, 1e30, 1e30}, mx{-1e30, -1e30, -1e30};
            for (const auto& vx : pr.geo.v) {
                pos.insert(pos.end(), {vx.p.x, vx.p.y, vx.p.z});
                nor.insert(nor.end(), {vx.n.x, vx.n.y, vx.n.z});
                uv.insert(uv.end(), {vx.uv.x, vx.uv.y});
                for (int k = 0; k < 3; ++k) {
                    mn[k] = std::min(mn[k], static_cast<double>(vx.p[k]));
                    mx[k] = std::max(mx[k], static_cast<double>(vx.p[k]));
                }
            }
            std::size_t n = pr.geo.v.size();
            tinygltf::Primitive p;
            p.mode = TINYGLTF_MODE_TRIANGLES;
            p.material = pr.material;
            // Sizes are in bytes and n counts vertices: 3 vertices give 9 position floats, a
            // 36-byte view and an accessor count of 3.
            p.attributes["POSITION"] = bb.accessor(bb.view(pos.data(), pos.size() * 4, TINYGLTF_TARGET_ARRAY_BUFFER),
                                                   TINYGLTF_COMPONENT_TYPE_FLOAT, n, TINYGLTF_TYPE_VEC3, mn, mx);
            p.attributes["NORMAL"] = bb.accessor(bb.view(nor.data(), nor.size() * 4, TINYGLTF_TARGET_ARRAY_BUFFER),
                                                 TINYGLTF_COMPONENT_TYPE_FLOAT, n, TINYGLTF_TYPE_VEC3);
            p.attributes["TEXCOORD_0"] = bb.accessor(bb.view(uv.data(), uv.size() * 4, TINYGLTF_TARGET_ARRAY_BUFFER),
                                                     TINYGLTF_COMPONENT_TYPE_FLOAT, n, TINYGLTF_TYPE_VEC2);
            p.indices = bb.accessor(bb.view(pr.geo.idx.data(), pr.geo.idx.size() * 4, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER),
                                    TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, pr.geo.idx.size(), TINYGLTF_TYPE_SCALAR);
            gm.primitives.push_back(p);
        }
        // Added even without primitives, so that positions in model.meshes match the indices
        // mesh() returned.
        model.meshes.push_back(gm);
    }

    tinygltf::Scene scene;
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        const auto& nr = nodes_[i];
        tinygltf::Node gn;
        gn.name = nr.name;
        // A node whose mesh has no primitives is kept as a plain transform, so its children and
        // the node numbering are unaffected.
        if (nr.mesh >= 0 && !meshes_[static_cast<std::size_t>(nr.mesh)].prims.empty()) gn.mesh = nr.mesh;
        if (nr.t != vec3(0)) gn.translation = {nr.t.x, nr.t.y, nr.t.z};
        // The quat constructor takes w first, while glTF stores x, y, z, w. Values equal to the
        // glTF defaults are left out here and in the lines around.
        if (nr.r != quat(1, 0, 0, 0)) gn.rotation = {nr.r.x, nr.r.y, nr.r.z, nr.r.w};
        if (nr.s != vec3(1)) gn.scale = {nr.s.x, nr.s.y, nr.s.z};
        model.nodes.push_back(gn);
        // Node i is already in model.nodes at this point, at the same index as in nodes_. With
        // node 1 under node 0, the scene lists 0 and node 0 lists 1 as a child.
        if (nr.parent < 0) scene.nodes.push_back(static_cast<int>(i));
        else model.nodes[static_cast<std::size_t>(nr.parent)].children.push_back(static_cast<int>(i));
    }
    model.scenes.push_back(scene);
    model.defaultScene = 0;

    tinygltf::Buffer buffer;
    // Moved only after the last view has been added; all views name buffer 0, the only one.
    buffer.data = std::move(bb.data);
    model.buffers.push_back(std::move(buffer));

    std::string path = prepareOutput(root, rel + ".glb");
    tinygltf::TinyGLTF writer;
    // The flags ask for embedded images, embedded buffers, no pretty printing and binary output.
    // The folder must exist by now, which prepareOutput sees to.
    if (!writer.WriteGltfSceneToFile(&model, path, true, true, false, true)) {
        std::fprintf(stderr, "assetgen: failed to write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace assetgen
