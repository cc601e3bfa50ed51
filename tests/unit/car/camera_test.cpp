// The chase camera: offset behind the car, pull-back towards five times the acceleration,
// and a tremble that grows with speed.
#include <gtest/gtest.h>

#include "car/camera_rigging.h"
#include "car_test_access.h"
#include "car_test_assets.h"
#include "engine/core/random.h"
#include "engine/scene/world.h"

namespace {

using car_test::CarWorld;
using engine::Vec3;

class Camera : public ::testing::Test {
protected:
    void SetUp() override {
        kamera = cw.world().createObject("PLAYER_KAMERA");
        kamera->transform().setLocalRotation(engine::quatFromEulerDegrees({10.0f, 0.0f, 0.0f}));
        car = cw.world().createObject("car");
        car->transform().setLocalPosition({1.5f, 0.0f, 20.0f});
    }
    CarWorld cw;
    engine::GameObject* kamera = nullptr;
    engine::GameObject* car = nullptr;
};

TEST_F(Camera, NothingMovesBeforeFollowObject) {
    cameraRigging rig;
    rig.InitializeCamera();
    kamera->transform().setLocalPosition({3.0f, 4.0f, 5.0f});
    rig.refreshKameraTransform(100.0f, 1.0f);
    EXPECT_EQ(kamera->transform().position(), Vec3(3.0f, 4.0f, 5.0f));
    EXPECT_EQ(CameraRiggingTestAccess::dumper(rig), 0.0f);
}

TEST_F(Camera, MissingCameraIsLoggedAndNothingMoves) {
    cw.world().destroy(kamera);
    cameraRigging rig;
    rig.InitializeCamera();
    rig.FollowObject(car);
    rig.refreshKameraTransform(100.0f, 1.0f);
    EXPECT_EQ(engine::Log::countContaining("Cant find game object camera named: PLAYER_KAMERA"), 1);
}

TEST_F(Camera, PullBackRisesBy0_01PerStepAndSettlesNearTheTarget) {
    cameraRigging rig;
    rig.InitializeCamera();
    rig.FollowObject(car);
    float last = 0.0f;
    for (int step = 1; step <= 490; ++step) {
        rig.refreshKameraTransform(0.0f, 1.0f);
        const float d = CameraRiggingTestAccess::dumper(rig);
        ASSERT_NEAR(d - last, 0.01f, 1e-4f) << "step " << step;
        last = d;
    }
    for (int step = 0; step < 100; ++step) rig.refreshKameraTransform(0.0f, 1.0f);
    const float settled = CameraRiggingTestAccess::dumper(rig);
    EXPECT_NEAR(settled, 5.0f, 0.01f);
    for (int step = 0; step < 50; ++step) {
        rig.refreshKameraTransform(0.0f, 1.0f);
        EXPECT_EQ(CameraRiggingTestAccess::dumper(rig), settled);
    }
    // 2 above, 5 behind, and the pull-back further behind; the orientation is untouched.
    const Vec3 p = kamera->transform().position();
    EXPECT_FLOAT_EQ(p.x, 1.5f);
    EXPECT_FLOAT_EQ(p.y, 2.0f);
    EXPECT_FLOAT_EQ(p.z, 20.0f - 5.0f - settled);
    EXPECT_EQ(kamera->transform().localRotation(), engine::quatFromEulerDegrees({10.0f, 0.0f, 0.0f}));

    // Braking (acceleration 2) pulls back towards 10, coasting brings it back towards 0.
    for (int step = 0; step < 600; ++step) rig.refreshKameraTransform(0.0f, 2.0f);
    EXPECT_NEAR(CameraRiggingTestAccess::dumper(rig), 10.0f, 0.01f);
    for (int step = 0; step < 1100; ++step) rig.refreshKameraTransform(0.0f, 0.0f);
    EXPECT_NEAR(CameraRiggingTestAccess::dumper(rig), 0.0f, 0.01f);
}

TEST_F(Camera, NoTrembleAtRestSomeAtSpeed) {
    cameraRigging rig;
    rig.InitializeCamera();
    rig.FollowObject(car);
    for (int step = 0; step < 500; ++step) {
        rig.refreshKameraTransform(0.0f, 0.0f);
        ASSERT_EQ(kamera->transform().position().y, 2.0f) << "step " << step;
    }
    // Enough steps that one in six or one in eight (some 330 and 250 off at this count) falls
    // well outside the bound, while one in seven stays some four deviations inside it.
    int trembling = 0;
    const int steps = 14000;
    for (int step = 0; step < steps; ++step) {
        rig.refreshKameraTransform(300.0f, 0.0f);
        const float dy = kamera->transform().position().y - 2.0f;
        ASSERT_LE(std::abs(dy), 0.001f * 300.0f * 0.1f + 1e-6f);
        if (dy != 0.0f) ++trembling;
    }
    // One step in seven.
    EXPECT_GT(trembling, steps / 7 - 160);
    EXPECT_LT(trembling, steps / 7 + 160);
}

// The tremble is cosmetic: it never moves the game's random stream.
TEST_F(Camera, TrembleLeavesTheGameRandomStreamAlone) {
    cameraRigging rig;
    rig.InitializeCamera();
    rig.FollowObject(car);
    engine::Random::seed(5);
    const int untouched = engine::Random::range(0, 1000000);
    engine::Random::seed(5);
    for (int step = 0; step < 300; ++step) rig.refreshKameraTransform(250.0f, 1.0f);
    EXPECT_EQ(engine::Random::range(0, 1000000), untouched);
}

}  // namespace
