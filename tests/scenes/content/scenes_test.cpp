// Every scene the game loads by name exists and holds what its scripts look up: the race
// tracks' finish, opponent holder, cameras and road under both lanes; the showroom's camera
// rig and floor; the garage's camera rig and floor.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/scene/components.h"
#include "engine/scene/world.h"
#include "engine/testing/harness.h"

namespace {

using namespace engine;

TEST(GameScenes, EveryNamedSceneExists) {
    for (const char* s : {"STARTUP", "SHOWROOM", "TUNE", "SETTINGS", "POSTAVKE", "CITY", "CANAL", "TUNEL", "TROPHEY", "gameover", "LADDER"})
        EXPECT_TRUE(World::sceneExists(s)) << s;
}

class RaceScene : public ::testing::TestWithParam<const char*> {};

TEST_P(RaceScene, HoldsWhatTheRaceLooksUp) {
    engine::testing::Harness h;
    ASSERT_TRUE(h.loadScene(GetParam()));
    World& w = h.world();
    GameObject* finish = w.find("finish");
    ASSERT_TRUE(finish);
    EXPECT_FLOAT_EQ(finish->transform().position().z, 400.0f);
    GameObject* script = w.find("SCRIPT");
    ASSERT_TRUE(script);
    GameObject* chase = w.find("PLAYER_KAMERA");
    ASSERT_TRUE(chase);
    ASSERT_TRUE(chase->getComponent<Camera>());
    // The chase camera looks down the road.
    Vec3 fwd = chase->transform().rotation() * Vec3(0, 0, 1);
    EXPECT_GT(fwd.z, 0.9f);
    GameObject* mirror = w.find("Camera");
    ASSERT_TRUE(mirror);
    const Camera* mc = mirror->getComponent<Camera>();
    ASSERT_TRUE(mc);
    EXPECT_TRUE(mc->mirror);
    EXPECT_GT(mc->depth, chase->getComponent<Camera>()->depth);
    EXPECT_LT(mc->viewport.z * mc->viewport.w, 0.1f);
    // Looking backwards (the camera's own direction, whatever the race does with its object).
    Vec3 back = mirror->transform().rotation() * Vec3(0, 0, 1);
    EXPECT_LT(back.z, -0.9f);
    // The road is under both lanes from behind the start to past the finish.
    for (float x : {-1.5f, 1.5f})
        for (float z : {-20.0f, 0.0f, 200.0f, 400.0f, 500.0f}) {
            auto hit = w.raycastDown(Vec3(x, 10, z));
            ASSERT_TRUE(hit) << GetParam() << " x " << x << " z " << z;
            EXPECT_NEAR(hit->y, 0.0f, 0.01f);
        }
}

INSTANTIATE_TEST_SUITE_P(Tracks, RaceScene, ::testing::Values("CITY", "CANAL", "TUNEL"));

TEST(GameScenes, ShowroomHasCameraRigAndFloor) {
    engine::testing::Harness h;
    ASSERT_TRUE(h.loadScene("SHOWROOM"));
    GameObject* rig = h.world().find("CAMERA_OBJECT");
    ASSERT_TRUE(rig);
    std::vector<Camera*> cams;
    rig->getComponentsInChildren<Camera>(cams, true);
    ASSERT_EQ(cams.size(), 1u);
    // The camera looks at the car's place: from its position along its direction the ray
    // passes within a metre of the point above the origin.
    Transform& t = cams[0]->gameObject()->transform();
    Vec3 p = t.position(), d = t.rotation() * Vec3(0, 0, 1);
    Vec3 target(0, 0.6f, 0);
    float along = glm::dot(target - p, d);
    EXPECT_GT(along, 0.0f);
    EXPECT_LT(glm::length(p + d * along - target), 1.0f);
    for (Vec3 from : {Vec3(0, 10, 0), Vec3(0, 0.5f, 0)}) {
        auto hit = h.world().raycastDown(from);
        ASSERT_TRUE(hit);
        EXPECT_NEAR(hit->y, 0.0f, 0.01f);
    }
}

TEST(GameScenes, GarageHasCameraBoxAndFloor) {
    engine::testing::Harness h;
    ASSERT_TRUE(h.loadScene("TUNE"));
    GameObject* rig = h.world().find("CameraBox");
    ASSERT_TRUE(rig);
    std::vector<Camera*> cams;
    rig->getComponentsInChildren<Camera>(cams, true);
    ASSERT_EQ(cams.size(), 1u);
    auto hit = h.world().raycastDown(Vec3(0, 5, 0));
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->y, 0.0f, 0.01f);
}

}  // namespace
