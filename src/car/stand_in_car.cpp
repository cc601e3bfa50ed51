// The stand-in car: a painted two-box body, dark wheels that spin about their axle, red tail
// lights, white head lights and an exhaust flame, under the names of a real car model.
#include "car/stand_in_car.h"

#include <initializer_list>
#include <string>
#include <utility>

#include "engine/resources/material.h"
#include "engine/resources/mesh.h"
#include "engine/resources/mesh_shapes.h"
#include "engine/resources/model.h"

namespace {

using engine::Vec3;

// Also the height of the wheel centres, which puts the bottom of the tyres at y = 0.
constexpr float kWheelRadius = 0.34f;
constexpr float kWheelWidth = 0.26f;
constexpr float kTrackHalf = 0.80f;   // wheel centres either side of the middle
constexpr float kAxleFront = 1.38f;   // +z is forward
constexpr float kAxleRear = -1.32f;

// Appends `part` to `into`, moved by `offset`; `axleAlongX` turns a y-axis cylinder onto x.
void append(engine::Mesh& into, const engine::Mesh& part, Vec3 offset, bool axleAlongX = false) {
    // A part's indices count from its own first vertex. If `into` already holds 24 vertices, the
    // part's index 0 must become 24.
    const auto base = static_cast<std::uint32_t>(into.vertices.size());
    // A quarter turn about z: the axis (0, 1, 0) becomes (1, 0, 0). The minus sign makes it a
    // rotation; a plain swap of x and y would mirror the part and reverse its triangle winding.
    auto turn = [axleAlongX](Vec3 v) { return axleAlongX ? Vec3(v.y, -v.x, v.z) : v; };
    for (std::size_t i = 0; i < part.vertices.size(); ++i) {
        into.vertices.push_back(turn(part.vertices[i]) + offset);
        // Normals are directions, so they turn with the part but take no offset.
        into.normals.push_back(turn(part.normals[i]));
        into.uv.push_back(part.uv[i]);
    }
    // All parts share submesh 0, so one material covers the whole mesh.
    if (into.submeshes.empty()) into.submeshes.resize(1);
    for (std::uint32_t k : part.triangles()) into.submeshes[0].push_back(base + k);
}

std::shared_ptr<engine::Material> material(const char* name, engine::Vec4 colour, bool unlit, float gloss) {
    auto m = std::make_shared<engine::Material>();
    m->name = name;
    m->color = colour;
    m->unlit = unlit;
    m->glossiness = gloss;
    return m;
}

// One mesh of boxes with one material, as a child node of the root.
int addBoxesNode(engine::Model& model, const char* name, std::shared_ptr<engine::Material> mat,
                 std::initializer_list<std::pair<Vec3, Vec3>> boxes) {
    auto mesh = std::make_shared<engine::Mesh>();
    // Each box is given by two opposite corners, lo and hi. The lower body, y 0.22 to 0.78,
    // becomes a box 0.56 high moved up to centre 0.5.
    for (const auto& [lo, hi] : boxes) append(*mesh, *engine::makeBoxMesh(hi - lo), (lo + hi) * 0.5f);
    model.meshes.push_back({std::move(mesh), {std::move(mat)}});
    engine::Model::Node node;
    node.name = name;
    node.mesh = static_cast<int>(model.meshes.size()) - 1;
    model.nodes.push_back(std::move(node));
    // Children are indices into model.nodes, and node 0 must already be the root when this runs.
    model.nodes[0].children.push_back(static_cast<int>(model.nodes.size()) - 1);
    return static_cast<int>(model.nodes.size()) - 1;
}

// Pushes the root first, because the boxes and wheels added afterwards attach themselves to node
// 0.
std::shared_ptr<engine::Model> build() {
    auto model = std::make_shared<engine::Model>();
    model->path = "stand-in";
    engine::Model::Node root;
    root.name = "STAND_IN_CAR";
    model->nodes.push_back(root);
    model->roots.push_back(0);

    addBoxesNode(*model, "SASIJA", material("paint", {0.8f, 0.8f, 0.8f, 1.0f}, false, 0.7f),
                 {{{-0.92f, 0.22f, -2.2f}, {0.92f, 0.78f, 2.2f}},        // lower body
                  {{-0.78f, 0.78f, -1.25f}, {0.78f, 1.22f, 0.55f}}});    // cabin
    // The panes stand 0.01 outside the cabin (x 0.79 against 0.78), since coplanar faces would
    // flicker. One box through the cabin makes both side windows.
    addBoxesNode(*model, "GLASS", material("glass", {0.08f, 0.1f, 0.13f, 1.0f}, false, 0.9f),
                 {{{-0.79f, 0.84f, 0.50f}, {0.79f, 1.16f, 0.56f}},       // windscreen
                  {{-0.79f, 0.84f, -1.26f}, {0.79f, 1.16f, -1.20f}},     // rear window
                  {{-0.79f, 0.86f, -1.1f}, {0.79f, 1.14f, 0.4f}}});      // side windows
    // Lights straddle the body's end faces at z = -2.2 and 2.2, sticking out by 0.02.
    addBoxesNode(*model, "stopsvjetlo", material("tail light", {0.9f, 0.05f, 0.04f, 1.0f}, true, 0.0f),
                 {{{-0.86f, 0.58f, -2.22f}, {-0.5f, 0.7f, -2.19f}}, {{0.5f, 0.58f, -2.22f}, {0.86f, 0.7f, -2.19f}}});
    addBoxesNode(*model, "farsvjetlo", material("head light", {1.0f, 0.96f, 0.85f, 1.0f}, true, 0.0f),
                 {{{-0.84f, 0.55f, 2.19f}, {-0.52f, 0.66f, 2.22f}}, {{0.52f, 0.55f, 2.19f}, {0.84f, 0.66f, 2.22f}}});
    addBoxesNode(*model, "plamen", material("flame", {1.0f, 0.55f, 0.1f, 1.0f}, true, 0.0f),
                 {{{-0.5f, 0.3f, -2.6f}, {-0.34f, 0.4f, -2.22f}}, {{0.34f, 0.3f, -2.6f}, {0.5f, 0.4f, -2.22f}}});

    auto wheel = std::make_shared<engine::Mesh>();
    // Built around the origin, so a node's rotation about x spins the wheel on its axle; the
    // node's translation puts it in place.
    append(*wheel, *engine::makeCylinderMesh(Vec3(2 * kWheelRadius, kWheelWidth, 2 * kWheelRadius), 20), Vec3(0.0f), true);
    model->meshes.push_back({wheel, {material("tyre", {0.07f, 0.07f, 0.07f, 1.0f}, false, 0.1f)}});
    const int wheelMesh = static_cast<int>(model->meshes.size()) - 1;
    const struct {
        const char* name;
        float x, z;
    } wheels[] = {{"FL", -kTrackHalf, kAxleFront}, {"FR", kTrackHalf, kAxleFront},
                  {"RL", -kTrackHalf, kAxleRear}, {"RR", kTrackHalf, kAxleRear}};
    // Four nodes share one mesh but keep their own transforms, so each wheel can turn separately.
    // With centres at 0.80 and a width of 0.26, the tyres reach x = 0.93, just past the body side
    // at 0.92.
    for (const auto& w : wheels) {
        engine::Model::Node node;
        node.name = w.name;
        node.translation = Vec3(w.x, kWheelRadius, w.z);
        node.mesh = wheelMesh;
        model->nodes.push_back(node);
        model->nodes[0].children.push_back(static_cast<int>(model->nodes.size()) - 1);
    }
    return model;
}

}  // namespace

std::shared_ptr<engine::Model> standInCarModel() {
    // Built on the first call and kept until the program ends, so a change made through the
    // returned pointer shows up for every later caller.
    static const std::shared_ptr<engine::Model> model = build();
    return model;
}
