// glTF binaries (.glb) through tinygltf, turned into our Model: named nodes with local
// transforms, meshes with one submesh per primitive, and their materials. Every index and
// byte range of the file is checked before it is read, so damaged or hostile files give an
// empty model rather than a crash. External files are never opened.
#include <cmath>
#include <cstring>
#include <limits>

#include <tiny_gltf.h>

#include "engine/resources/material.h"
#include "engine/resources/mesh.h"
#include "engine/resources/model.h"
#include "engine/resources/resources.h"
#include "engine/resources/texture.h"

namespace engine {

namespace {

// --- tinygltf hooks: no file system, pictures decoded from memory ---
bool noFileExists(const std::string&, void*) { return false; }
std::string noExpand(const std::string& p, void*) { return p; }
// Failing here keeps the loader off the disk: a uri naming another file yields no bytes, only this
// text in the error string.
bool noRead(std::vector<unsigned char>*, std::string* err, const std::string&, void*) {
    if (err) *err += "external files are not read";
    return false;
}
bool noWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err += "writing is not supported";
    return false;
}

// Reaches decodeImage through tinygltf's user pointer. gm is the model still being filled; its
// buffers and buffer views are parsed before its images, so they can be looked up there.
struct ImageLoad {
    const tinygltf::Model* gm;
    bool withPixels;
};

bool decodeImage(tinygltf::Image* image, const int, std::string*, std::string* warn, int, int,
                 const unsigned char* bytes, int size, void* user) {
    // A picture that does not decode leaves the material untextured; the model still loads.
    // tinygltf hands over a buffer view's bytes without checking that the view lies inside
    // its buffer, so that is checked here before anything reads them.
    const ImageLoad& load = *static_cast<const ImageLoad*>(user);
    const tinygltf::Model* gm = load.gm;
    bool inside = bytes && size > 0;
    // A picture embedded as a data URI has no buffer view (-1), so only its pointer and size are
    // tested.
    if (inside && gm && image->bufferView >= 0) {
        inside = static_cast<std::size_t>(image->bufferView) < gm->bufferViews.size();
        if (inside) {
            const tinygltf::BufferView& bv = gm->bufferViews[static_cast<std::size_t>(image->bufferView)];
            // Subtracting the offset from the buffer size, once the offset itself has passed,
            // avoids a sum that could wrap. With a 100-byte buffer and offset 90, a length of 10
            // passes and 11 fails.
            inside = bv.buffer >= 0 && static_cast<std::size_t>(bv.buffer) < gm->buffers.size() &&
                     bv.byteOffset <= gm->buffers[static_cast<std::size_t>(bv.buffer)].data.size() &&
                     bv.byteLength <= gm->buffers[static_cast<std::size_t>(bv.buffer)].data.size() - bv.byteOffset;
        }
    }
    // Pictures inside models are PNG like every other picture, with the same checks.
    std::shared_ptr<Texture> t = inside ? decodePng(bytes, static_cast<std::size_t>(size), "", load.withPixels) : nullptr;
    // Returning false would make tinygltf fail the whole load. The image keeps its unset width and
    // height instead, and imageTexture turns it away.
    if (!t) {
        if (warn) *warn += "unreadable picture; ";
        return true;
    }
    image->width = t->width;
    image->height = t->height;
    // This and the bit depth must agree with the test in imageTexture, which accepts nothing else.
    image->component = 4;
    image->bits = 8;
    image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
    image->image = std::move(t->pixels);
    return true;
}

// Builds the value byte by byte, so neither the host's byte order nor the pointer's alignment
// matters. The bytes 20, 0, 0, 0 give 20.
std::uint32_t le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// tinygltf indices are signed and -1 means absent, so the sign is tested before the cast to an
// unsigned size.
template <class V>
bool inRange(int index, const V& v) {
    return index >= 0 && static_cast<std::size_t>(index) < v.size();
}

// A checked view of an accessor's bytes.
struct View {
    // Points into a tinygltf buffer, so a View must not outlive the model it came from.
    const unsigned char* base = nullptr;
    std::size_t count = 0;
    std::size_t stride = 0;
    int componentType = 0;
    int components = 0;
    bool normalized = false;
};

// Follows accessor, buffer view and buffer, and fills v only when every element lies inside the
// bytes. readVectors and readIndices depend on this, because they read through v without further
// bounds tests. Sparse accessors and ones without a buffer view are refused.
bool accessorView(const tinygltf::Model& gm, int index, View& v) {
    if (!inRange(index, gm.accessors)) return false;
    const tinygltf::Accessor& a = gm.accessors[index];
    if (a.sparse.isSparse || !inRange(a.bufferView, gm.bufferViews)) return false;
    const tinygltf::BufferView& bv = gm.bufferViews[a.bufferView];
    if (!inRange(bv.buffer, gm.buffers)) return false;
    const auto& data = gm.buffers[bv.buffer].data;
    // tinygltf answers -1 for an unknown type, so both results are tested before they are cast to
    // unsigned.
    const int compSize = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
    const int comps = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
    if (compSize <= 0 || comps <= 0) return false;
    const std::size_t elem = static_cast<std::size_t>(compSize) * static_cast<std::size_t>(comps);
    // A byteStride of 0 means tightly packed elements.
    const std::size_t stride = bv.byteStride ? bv.byteStride : elem;
    if (stride < elem) return false;
    // The view must lie inside the buffer and the accessor inside the view.
    if (bv.byteOffset > data.size() || bv.byteLength > data.size() - bv.byteOffset) return false;
    if (a.byteOffset > bv.byteLength) return false;
    const std::size_t room = bv.byteLength - a.byteOffset;
    if (a.count > 0) {
        // The last element needs only elem bytes, not a full stride. Three packed float triples in
        // 36 bytes give (36 - 12) / 12 = 2, so a count of 3 passes and 4 fails. Dividing instead
        // of multiplying keeps a huge count from overflowing.
        if (elem > room || (a.count - 1) > (room - elem) / stride) return false;
    }
    v.base = data.data() + bv.byteOffset + a.byteOffset;
    v.count = a.count;
    v.stride = stride;
    v.componentType = a.componentType;
    v.components = comps;
    v.normalized = a.normalized;
    return true;
}

// Multi-byte values are copied with memcpy because the file may place them at any alignment. The
// caller must keep element below v.count and c below v.components.
float readComponent(const View& v, std::size_t element, int c) {
    const unsigned char* p = v.base + element * v.stride;
    switch (v.componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
            float f;
            std::memcpy(&f, p + 4 * c, 4);
            // NaN or infinity becomes 0, so it cannot spread into later geometry calculations.
            return std::isfinite(f) ? f : 0.0f;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: {
            const float x = p[c];
            return v.normalized ? x / 255.0f : x;
        }
        case TINYGLTF_COMPONENT_TYPE_BYTE: {
            const float x = static_cast<signed char>(p[c]);
            // The signed range is lopsided: -128 / 127 is about -1.008, so the result is clamped
            // to -1. Signed shorts are treated the same way.
            return v.normalized ? std::max(x / 127.0f, -1.0f) : x;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            std::uint16_t s;
            std::memcpy(&s, p + 2 * c, 2);
            return v.normalized ? s / 65535.0f : static_cast<float>(s);
        }
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
            std::int16_t s;
            std::memcpy(&s, p + 2 * c, 2);
            return v.normalized ? std::max(s / 32767.0f, -1.0f) : static_cast<float>(s);
        }
        default: return 0.0f;
    }
}

template <int N>
bool readVectors(const tinygltf::Model& gm, int index, std::vector<glm::vec<N, float>>& out) {
    View v;
    if (!accessorView(gm, index, v) || v.components != N) return false;
    // readComponent would return 0 for these types and silently flatten the whole array, so they
    // are refused first.
    if (v.componentType == TINYGLTF_COMPONENT_TYPE_DOUBLE || v.componentType == TINYGLTF_COMPONENT_TYPE_INT ||
        v.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)
        return false;
    // This allocation is bounded by the file, since accessorView has shown that v.count elements
    // fit in the buffer.
    out.resize(v.count);
    for (std::size_t i = 0; i < v.count; ++i)
        for (int c = 0; c < N; ++c) out[i][c] = readComponent(v, i, c);
    return true;
}

// Widens unsigned 8, 16 and 32-bit indices to 32 bits and refuses other types. The values are not
// compared with a vertex count here; convertMesh does that. After a false result, out may hold
// partly filled data and must be discarded.
bool readIndices(const tinygltf::Model& gm, int index, std::vector<std::uint32_t>& out) {
    View v;
    if (!accessorView(gm, index, v) || v.components != 1) return false;
    out.resize(v.count);
    for (std::size_t i = 0; i < v.count; ++i) {
        const unsigned char* p = v.base + i * v.stride;
        switch (v.componentType) {
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: out[i] = p[0]; break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                std::uint16_t s;
                std::memcpy(&s, p, 2);
                out[i] = s;
                break;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: std::memcpy(&out[i], p, 4); break;
            default: return false;
        }
    }
    return true;
}

// Extras are free-form data, so a missing key, a non-number or a non-finite value gives the
// fallback.
float extraNumber(const tinygltf::Value& extras, const char* key, float fallback) {
    if (!extras.IsObject() || !extras.Has(key)) return fallback;
    const tinygltf::Value& v = extras.Get(key);
    if (!v.IsNumber()) return fallback;
    const double d = v.GetNumberAsDouble();
    return std::isfinite(d) ? static_cast<float>(d) : fallback;
}

// made has one slot per image, not per texture, so materials whose textures name the same image
// share one Texture. A null result leaves the material untextured.
std::shared_ptr<Texture> imageTexture(const tinygltf::Model& gm, int textureIndex,
                                      std::vector<std::shared_ptr<Texture>>& made, std::string_view name) {
    if (!inRange(textureIndex, gm.textures)) return nullptr;
    const int source = gm.textures[textureIndex].source;
    if (!inRange(source, gm.images)) return nullptr;
    if (made[source]) return made[source];
    const tinygltf::Image& img = gm.images[source];
    // No pixels at all: a picture loaded for its size alone.
    if (img.width <= 0 || img.height <= 0 || img.component != 4 || img.bits != 8 ||
        (!img.image.empty() && img.image.size() != static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height) * 4))
        return nullptr;
    auto t = std::make_shared<Texture>();
    // An unnamed image is told apart by its index: image 2 of a model called "car" gets the path
    // "car#2".
    t->path = std::string(name) + "#" + (img.name.empty() ? std::to_string(source) : img.name);
    t->width = img.width;
    t->height = img.height;
    t->pixels = img.image;
    made[source] = t;
    return t;
}

std::shared_ptr<Material> convertMaterial(const tinygltf::Model& gm, const tinygltf::Material& gmat,
                                          std::vector<std::shared_ptr<Texture>>& textures, std::string_view name) {
    auto m = std::make_shared<Material>();
    m->name = gmat.name;
    const auto& f = gmat.pbrMetallicRoughness.baseColorFactor;
    for (std::size_t i = 0; i < 4 && i < f.size(); ++i)
        m->color[static_cast<int>(i)] = std::isfinite(f[i]) ? static_cast<float>(f[i]) : 1.0f;
    m->texture = imageTexture(gm, gmat.pbrMetallicRoughness.baseColorTexture.index, textures, name);
    if (gmat.alphaMode == "BLEND") m->blend = Material::Blend::Alpha;
    m->doubleSided = gmat.doubleSided;
    // Either the extension's presence or one emissive factor above 0 makes the material unlit; the
    // strength value itself is not read.
    bool emissive = gmat.extensions.count("KHR_materials_emissive_strength") > 0;
    for (double e : gmat.emissiveFactor) emissive = emissive || e > 0.0;
    m->unlit = emissive;
    m->reflectivity = extraNumber(gmat.extras, "reflectivity", m->reflectivity);
    m->glossiness = extraNumber(gmat.extras, "glossiness", m->glossiness);
    return m;
}

// All primitives of a glTF mesh in one Mesh, one submesh each.
bool convertMesh(const tinygltf::Model& gm, const tinygltf::Mesh& gmesh,
                 const std::vector<std::shared_ptr<Material>>& materials, Model::MeshEntry& out) {
    // Each primitive that is kept adds one entry to submeshes and one to out.materials, so an
    // index means the same primitive in both. A false result makes decodeGlb reject the whole
    // model.
    auto mesh = std::make_shared<Mesh>();
    bool needNormals = false;
    for (const tinygltf::Primitive& prim : gmesh.primitives) {
        // Mode -1 is tinygltf's unset value and counts as triangles, the glTF default.
        if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) continue;  // lines and points are not drawn
        auto pos = prim.attributes.find("POSITION");
        if (pos == prim.attributes.end()) continue;
        std::vector<Vec3> p, n;
        std::vector<Vec2> uv;
        // Unreadable positions fail the mesh, while bad normals or texture coordinates are only
        // replaced below.
        if (!readVectors<3>(gm, pos->second, p)) return false;
        const std::size_t count = p.size();
        if (auto it = prim.attributes.find("NORMAL"); it == prim.attributes.end() || !readVectors<3>(gm, it->second, n) ||
                                                      n.size() != count) {
            // Placeholders keep normals as long as vertices until recalculateNormals runs. One
            // such primitive is enough to trigger that call for the whole mesh.
            n.assign(count, Vec3(0.0f, 1.0f, 0.0f));
            needNormals = true;
        }
        if (auto it = prim.attributes.find("TEXCOORD_0");
            it == prim.attributes.end() || !readVectors<2>(gm, it->second, uv) || uv.size() != count)
            uv.assign(count, Vec2(0.0f));
        std::vector<std::uint32_t> idx;
        if (prim.indices >= 0) {
            if (!readIndices(gm, prim.indices, idx)) return false;
        } else {
            idx.resize(count);
            for (std::size_t i = 0; i < count; ++i) idx[i] = static_cast<std::uint32_t>(i);
        }
        // The primitives share one vertex array addressed by 32-bit indices, so the total has to
        // fit that type.
        if (mesh->vertices.size() + count > std::numeric_limits<std::uint32_t>::max()) return false;
        // Taken before this primitive's vertices are appended, because it is the shift for its
        // indices. After a first primitive with 4 vertices, index 0 of the second becomes 4.
        const auto offset = static_cast<std::uint32_t>(mesh->vertices.size());
        std::vector<std::uint32_t> tris;
        tris.reserve(idx.size() - idx.size() % 3);
        // One or two leftover indices are ignored: 7 indices give 2 triangles.
        for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
            // A triangle naming a vertex that does not exist is dropped.
            if (idx[i] >= count || idx[i + 1] >= count || idx[i + 2] >= count) continue;
            tris.insert(tris.end(), {idx[i] + offset, idx[i + 1] + offset, idx[i + 2] + offset});
        }
        mesh->vertices.insert(mesh->vertices.end(), p.begin(), p.end());
        mesh->normals.insert(mesh->normals.end(), n.begin(), n.end());
        mesh->uv.insert(mesh->uv.end(), uv.begin(), uv.end());
        mesh->submeshes.push_back(std::move(tris));
        out.materials.push_back(inRange(prim.material, materials) ? materials[prim.material]
                                                                  : std::make_shared<Material>());
    }
    // Has to wait until the loop has gathered every vertex and triangle.
    if (needNormals) mesh->recalculateNormals();
    out.mesh = std::move(mesh);
    return true;
}

// A full 16-element matrix takes precedence over the separate translation, rotation and scale.
// Without one, a part that is absent or has the wrong length keeps the default from Model::Node.
void convertNode(const tinygltf::Node& gn, Model::Node& node) {
    node.name = gn.name;
    if (gn.matrix.size() == 16) {
        Mat4 m(1.0f);
        // glTF and glm both store matrices by column, so file elements 12 to 14 land in m[3] as
        // the translation.
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) m[c][r] = static_cast<float>(gn.matrix[static_cast<std::size_t>(c * 4 + r)]);
        node.translation = Vec3(m[3]);
        // The length of a column is the scale on that axis: (0, 2, 0) gives scale 2 and leaves (0,
        // 1, 0) for the rotation. A zero column skips the division, which would otherwise produce
        // NaN.
        for (int c = 0; c < 3; ++c) node.scale[c] = glm::length(Vec3(m[c]));
        glm::mat3 rot;
        for (int c = 0; c < 3; ++c) rot[c] = node.scale[c] > 0.0f ? Vec3(m[c]) / node.scale[c] : Vec3(0.0f);
        const Quat q = glm::quat_cast(rot);
        node.rotation = quatFromXYZW(q.x, q.y, q.z, q.w);
    } else {
        if (gn.translation.size() == 3)
            node.translation = Vec3(static_cast<float>(gn.translation[0]), static_cast<float>(gn.translation[1]),
                                    static_cast<float>(gn.translation[2]));
        if (gn.rotation.size() == 4)
            node.rotation = quatFromXYZW(static_cast<float>(gn.rotation[0]), static_cast<float>(gn.rotation[1]),
                                         static_cast<float>(gn.rotation[2]), static_cast<float>(gn.rotation[3]));
        if (gn.scale.size() == 3)
            node.scale = Vec3(static_cast<float>(gn.scale[0]), static_cast<float>(gn.scale[1]),
                              static_cast<float>(gn.scale[2]));
    }
    // Placed after both branches because either can yield a non-finite value, such as the length
    // of a column with huge elements.
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(node.translation[i])) node.translation[i] = 0.0f;
        if (!std::isfinite(node.scale[i])) node.scale[i] = 1.0f;
    }
}

}  // namespace

// Returns null when the container, the parse or one of the meshes fails. Pictures are decoded
// during the tinygltf call; materials are converted next, because the meshes then pick theirs by
// index. Meshes and nodes keep their file positions, so indices from the file stay valid in the
// Model.
std::shared_ptr<Model> decodeGlb(const unsigned char* data, std::size_t size, std::string_view name, bool withPixels) {
    // The container header is checked here; tinygltf reads the chunks.
    if (!data || size < 20 || size > static_cast<std::size_t>(std::numeric_limits<std::uint32_t>::max())) return nullptr;
    if (std::memcmp(data, "glTF", 4) != 0 || le32(data + 4) != 2) return nullptr;
    const std::uint32_t length = le32(data + 8);
    // Twenty bytes cover the 12-byte file header and the first chunk's 8-byte header. Bytes beyond
    // the stated length are ignored, because length rather than size is passed to tinygltf.
    if (length < 20 || length > size) return nullptr;

    tinygltf::TinyGLTF loader;
    loader.SetFsCallbacks(tinygltf::FsCallbacks{&noFileExists, &noExpand, &noRead, &noWrite, nullptr});
    tinygltf::Model gm;
    // Must stay alive through the load call, since decodeImage reads it by pointer.
    ImageLoad load{&gm, withPixels};
    loader.SetImageLoader(&decodeImage, &load);
    std::string err, warn;
    bool ok = false;
    // An exception during parsing, for instance from a failed allocation, counts as a failed load
    // and does not reach the caller.
    try {
        ok = loader.LoadBinaryFromMemory(&gm, &err, &warn, data, length, "");
    } catch (...) {
        ok = false;
    }
    if (!ok) return nullptr;

    auto model = std::make_shared<Model>();
    model->path = std::string(name);
    std::vector<std::shared_ptr<Texture>> textures(gm.images.size());
    std::vector<std::shared_ptr<Material>> materials;
    materials.reserve(gm.materials.size());
    for (const auto& gmat : gm.materials) materials.push_back(convertMaterial(gm, gmat, textures, name));

    model->meshes.resize(gm.meshes.size());
    for (std::size_t i = 0; i < gm.meshes.size(); ++i)
        if (!convertMesh(gm, gm.meshes[i], materials, model->meshes[i])) return nullptr;
    // "X.lod" is the coarser copy of mesh "X" (same submeshes), drawn at low detail.
    constexpr std::string_view kLod = ".lod";
    // Each link runs from a shorter name to a longer one, as in "X" to "X.lod" to "X.lod.lod", so
    // the coarser pointers cannot form a cycle. If several meshes share the coarse name, the last
    // match wins.
    for (std::size_t i = 0; i < gm.meshes.size(); ++i) {
        const std::string& lodName = gm.meshes[i].name;
        if (lodName.size() <= kLod.size() || lodName.compare(lodName.size() - kLod.size(), kLod.size(), kLod) != 0) continue;
        const std::string base = lodName.substr(0, lodName.size() - kLod.size());
        for (std::size_t j = 0; j < gm.meshes.size(); ++j) {
            auto& fine = model->meshes[j].mesh;
            const auto& coarse = model->meshes[i].mesh;
            if (gm.meshes[j].name == base && fine && coarse && coarse->submeshes.size() == fine->submeshes.size())
                fine->coarser = coarse;
        }
    }

    model->nodes.resize(gm.nodes.size());
    // Filled while the nodes are converted and needed only when no usable scene lists the roots.
    std::vector<char> hasParent(gm.nodes.size(), 0);
    for (std::size_t i = 0; i < gm.nodes.size(); ++i) {
        const tinygltf::Node& gn = gm.nodes[i];
        Model::Node& node = model->nodes[i];
        convertNode(gn, node);
        node.mesh = inRange(gn.mesh, model->meshes) ? gn.mesh : -1;
        // Child indices out of range and a node listed as its own child are dropped.
        for (int c : gn.children)
            if (inRange(c, gm.nodes) && static_cast<std::size_t>(c) != i) {
                node.children.push_back(c);
                hasParent[static_cast<std::size_t>(c)] = 1;
            }
    }
    // Without a default scene, scene 0 is used. If the chosen index names no scene, the else
    // branch takes as roots the nodes that no other node lists as a child.
    const int sceneIndex = gm.defaultScene >= 0 ? gm.defaultScene : 0;
    if (inRange(sceneIndex, gm.scenes)) {
        for (int n : gm.scenes[sceneIndex].nodes)
            if (inRange(n, gm.nodes)) model->roots.push_back(n);
    } else {
        for (std::size_t i = 0; i < gm.nodes.size(); ++i)
            if (!hasParent[i]) model->roots.push_back(static_cast<int>(i));
    }
    return model;
}

}  // namespace engine
