// Tyre marks: one "Mark" quad per squealing step, joined into strips.
#include <gtest/gtest.h>

#include "car/tyre_tracks.h"
#include "car_test_access.h"
#include "car_test_assets.h"
#include "engine/resources/material.h"
#include "engine/resources/mesh.h"
#include "engine/resources/resources.h"
#include "engine/scene/world.h"

namespace {

using car_test::CarWorld;
using engine::Vec2;
using engine::Vec3;

// Gives each test a ground whose top is at 0.5 and tracks that are already initialised, so a
// squealing refresh lays a mark at once.
class Tracks : public ::testing::Test {
protected:
    void SetUp() override {
        cw.addGround(0.5f);
        tracks.Initialize();
    }
    // Marks in creation order.
    std::vector<const engine::Mesh*> marks() const {
        std::vector<const engine::Mesh*> out;
        // The object list can still hold objects already marked as destroyed, so these are passed
        // over. The returned pointers belong to the renderers and are good only while the marks
        // exist.
        for (const auto& o : cw.harness->world().objects())
            if (!o->destroyed() && o->name() == "Mark") out.push_back(o->getComponent<engine::MeshRenderer>()->mesh.get());
        return out;
    }
    CarWorld cw;
    TyreTracks tracks;
};

float quadArea(const engine::Mesh& m) {
    const auto& v = m.vertices;
    return 0.5f * glm::length(glm::cross(v[1] - v[0], v[2] - v[0])) + 0.5f * glm::length(glm::cross(v[3] - v[2], v[0] - v[2]));
}

// Both conditions are needed: tracks that were not initialised ignore a squeal, and initialised
// ones lay nothing without it. The skid state of the first must not move either, or a later squeal
// would join on to a mark that was never laid.
TEST_F(Tracks, NothingBeforeInitializeOrWithoutSqueal) {
    TyreTracks fresh;
    for (int i = 0; i < 5; ++i) fresh.TyreTracksRefresh({0.0f, 1.0f, float(i)}, true);
    for (int i = 0; i < 5; ++i) tracks.TyreTracksRefresh({0.0f, 1.0f, float(i)}, false);
    EXPECT_EQ(cw.countLive("Mark"), 0);
    EXPECT_EQ(TyreTracksTestAccess::skidding(fresh), 0);
}

// The first squealing step has no earlier edge to join, so it uses its own edge twice and the quad
// has no length. The quiet step after it adds no mark.
TEST_F(Tracks, OneStepSquealLeavesAZeroAreaMark) {
    tracks.TyreTracksRefresh({2.0f, 1.0f, 7.0f}, true);
    tracks.TyreTracksRefresh({2.0f, 1.0f, 7.4f}, false);
    auto m = marks();
    ASSERT_EQ(m.size(), 1u);
    // The edge reaches 0.2 to each side of the given point, so x 2.0 gives corners at 1.8 and 2.2.
    const Vec3 a(1.8f, 0.51f, 7.0f), b(2.2f, 0.51f, 7.0f);  // 0.01 above the ground at y 0.5
    ASSERT_EQ(m[0]->vertices.size(), 4u);
    const Vec3 expected[] = {b, a, a, b};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(m[0]->vertices[i].x, expected[i].x, 1e-6f) << i;
        EXPECT_FLOAT_EQ(m[0]->vertices[i].y, expected[i].y) << i;
        EXPECT_FLOAT_EQ(m[0]->vertices[i].z, expected[i].z) << i;
    }
    EXPECT_EQ(quadArea(*m[0]), 0.0f);
}

TEST_F(Tracks, ThreeUnitStepGivesAQuadPointFourByThree) {
    tracks.TyreTracksRefresh({0.0f, 1.0f, 10.0f}, true);
    tracks.TyreTracksRefresh({0.0f, 1.0f, 13.0f}, true);
    auto m = marks();
    // The first refresh made the zero-length mark at z 10. The second mark is the one that spans
    // from 10 to 13.
    ASSERT_EQ(m.size(), 2u);
    const engine::Mesh& q = *m[1];
    // Vertex 0, 1 at the old edge (right, left), 2, 3 at the new one (left, right).
    EXPECT_FLOAT_EQ(q.vertices[0].z, 10.0f);
    EXPECT_FLOAT_EQ(q.vertices[1].z, 10.0f);
    EXPECT_FLOAT_EQ(q.vertices[2].z, 13.0f);
    EXPECT_FLOAT_EQ(q.vertices[3].z, 13.0f);
    EXPECT_NEAR(glm::distance(q.vertices[0], q.vertices[1]), 0.4f, 1e-6f);
    EXPECT_NEAR(glm::distance(q.vertices[2], q.vertices[3]), 0.4f, 1e-6f);
    EXPECT_NEAR(glm::distance(q.vertices[1], q.vertices[2]), 3.0f, 1e-6f);
    EXPECT_NEAR(quadArea(q), 1.2f, 1e-5f);
    for (const Vec3& v : q.vertices) EXPECT_FLOAT_EQ(v.y, 0.51f);

    const std::vector<Vec2> uv{{1, 0}, {0, 0}, {0, 1}, {1, 1}};
    EXPECT_EQ(q.uv, uv);  // v from 0 at the old edge to 1 at the new
    // This order runs right, left, far left, which turns the face upwards. Reversing it would make
    // the normals checked below point into the ground.
    const std::vector<std::uint32_t> tris{0, 1, 2, 2, 3, 0};
    EXPECT_EQ(q.triangles(), tris);
    ASSERT_EQ(q.normals.size(), 4u);
    for (const Vec3& n : q.normals) EXPECT_NEAR(n.y, 1.0f, 1e-6f);  // facing up
}

// Three squealing steps and then two give five marks. The quiet step between them ends the first
// strip, so the jump from z 2 to z 6 is not bridged.
TEST_F(Tracks, SeparateSquealsMakeSeparateStrips) {
    for (float z : {0.0f, 1.0f, 2.0f}) tracks.TyreTracksRefresh({0.0f, 1.0f, z}, true);
    tracks.TyreTracksRefresh({0.0f, 1.0f, 3.0f}, false);
    for (float z : {6.0f, 7.0f}) tracks.TyreTracksRefresh({0.0f, 1.0f, z}, true);
    auto m = marks();
    ASSERT_EQ(m.size(), 5u);
    // Each strip starts with a zero-area quad; the rest join the previous corners.
    const float area[] = {0.0f, 0.4f, 0.4f, 0.0f, 0.4f};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(quadArea(*m[i]), area[i], 1e-5f) << i;
    // The second strip does not reach back to the first.
    for (const Vec3& v : m[3]->vertices) EXPECT_FLOAT_EQ(v.z, 6.0f);
    EXPECT_FLOAT_EQ(m[2]->vertices[2].z, 2.0f);
    // The last mark begins where the second strip's first one lies, so marks within a strip share
    // an edge and leave no gap.
    EXPECT_FLOAT_EQ(m[4]->vertices[0].z, 6.0f);
}

TEST_F(Tracks, MarksLieOnTheGroundBelowAndUseTheMarkMaterial) {
    // The car point is at height 3 here and at 1 in the other tests, yet the mark lies at 0.51
    // each time: its height comes from the ground hit and not from the car.
    tracks.TyreTracksRefresh({0.0f, 3.0f, 0.0f}, true);
    engine::GameObject* mark = cw.world().find("Mark");
    ASSERT_NE(mark, nullptr);
    auto* r = mark->getComponent<engine::MeshRenderer>();
    ASSERT_EQ(r->materials.size(), 1u);
    EXPECT_EQ(r->materials[0], engine::Resources::load<engine::Material>("tracks/tyretrack"));
    EXPECT_FLOAT_EQ(r->mesh->vertices[0].y, 0.51f);

    // Off the ground the ray meets nothing and the mark is laid at height 0.01.
    tracks.TyreTracksRefresh({1000.0f, 3.0f, 0.0f}, false);
    tracks.TyreTracksRefresh({1000.0f, 3.0f, 0.0f}, true);
    auto m = marks();
    EXPECT_FLOAT_EQ(m.back()->vertices[0].y, 0.01f);
    // With no hit the mark is centred on x 0 and not on the car, so the right corner is at 0 + 0.2
    // although the car stands at x 1000.
    EXPECT_FLOAT_EQ(m.back()->vertices[0].x, 0.2f);
}

// With the material file gone, a squealing step must still lay its quad: one refresh, one live
// mark.
TEST_F(Tracks, MissingMaterialLeavesMarksUnpainted) {
    cw.assets.removeFile("tracks/tyretrack.material.json");
    TyreTracks bare;
    bare.Initialize();
    bare.TyreTracksRefresh({0.0f, 1.0f, 0.0f}, true);
    EXPECT_EQ(cw.countLive("Mark"), 1);
}

}  // namespace
