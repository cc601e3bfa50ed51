// The car's fixed step over a model: the wheels' spin from step to step, a wheel turned by
// something else, and the tyre-mark strips and smoke as squeals start and end.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "car/whole_car.h"
#include "car_test_access.h"
#include "car_test_assets.h"
#include "engine/resources/mesh.h"
#include "engine/scene/world.h"

namespace {

using A = WholeCarTestAccess;
using car_test::CarWorld;

CarParameters raceRecord() {
    CarParameters p;
    p.carID = 0;
    p.active = true;
    p.sound = false;
    p.lights = true;
    return p;
}

class CarStep : public ::testing::Test {
protected:
    void SetUp() override {
        cw.assets.writeCarModel(0);
        cw.addGround();
        CarParameters p = raceRecord();
        car.LoadCar(p);
        ASSERT_NE(car.Car, nullptr);
        ASSERT_NE(A::wheel(car, 0), nullptr);
    }
    engine::Quat wheelRotation(int i) const { return A::wheel(car, i)->transform().localRotation(); }

    // The turn from `before` to `after` in the wheel's own frame: its angle in degrees about
    // +x (negative when the quaternion flipped sign on the way) and how far its axis strays
    // from x.
    static void turnBetween(engine::Quat before, engine::Quat after, float& degrees, float& offAxis) {
        const engine::Quat d = glm::inverse(before) * after;
        degrees = 2.0f * glm::degrees(std::atan2(d.x, d.w));
        offAxis = std::abs(d.y) + std::abs(d.z);
    }

    std::vector<engine::Mesh*> marks() {
        std::vector<engine::Mesh*> out;
        for (const auto& o : cw.world().objects())
            if (!o->destroyed() && o->name() == "Mark") out.push_back(o->getComponent<engine::MeshRenderer>()->mesh.get());
        return out;
    }

    CarWorld cw;
    WholeCar car;
};

// Every step turns each wheel about its own x axis by 2 degrees per km/h (0.02 s x speed x
// 100), whatever the speed, and the rotation stays a unit quaternion, over a run long
// enough to go round many times and through every gear's speeds.
TEST_F(CarStep, WheelsTurnByTheStepsAngleStepAfterStep) {
    A::power(car) = 400.0f;
    car.gasON = true;
    car.setGear(1);
    int standstills = 0;
    for (int steps = 0; steps < 1500; ++steps) {
        // Up a gear every 60 steps, and back to a standstill short of 180 km/h (a turn of
        // 360 degrees a step, which no angle could tell from none).
        if (steps % 60 == 59 && car.getGear() < 6) car.setGear(car.getGear() + 1);
        if (car.speedKMH > 170.0f) {
            car.speedKMH = 0.0f;
            car.setGear(1);
            ++standstills;
        }
        engine::Quat before[4];
        for (int i = 0; i < 4; ++i) before[i] = wheelRotation(i);
        car.UpdateCarTransform();
        const float expected = 2.0f * car.speedKMH;
        for (int i = 0; i < 4; ++i) {
            float degrees = 0.0f, offAxis = 0.0f;
            turnBetween(before[i], wheelRotation(i), degrees, offAxis);
            ASSERT_NEAR(degrees, expected, 0.05f) << "wheel " << i << " at step " << steps << ", " << car.speedKMH << " km/h";
            ASSERT_LT(offAxis, 1e-4f) << "wheel " << i << " at step " << steps;
            ASSERT_NEAR(glm::length(wheelRotation(i)), 1.0f, 1e-5f) << "wheel " << i << " at step " << steps;
        }
    }
    EXPECT_GE(standstills, 2);
}

// A wheel given a new rotation between steps (a rebuilt model, a mirrored wheel) spins on
// from that rotation, and the other wheels carry on as before.
TEST_F(CarStep, AWheelTurnedBetweenStepsSpinsOnFromWhereItStands) {
    car.gasON = true;
    car.setGear(2);
    car.speedKMH = 60.0f;
    for (int i = 0; i < 7; ++i) car.UpdateCarTransform();

    const engine::Quat mirrored = engine::quatFromEulerDegrees({0.0f, 180.0f, 0.0f});
    A::wheel(car, 1)->transform().setLocalRotation(mirrored);
    const engine::Quat other = wheelRotation(3);
    car.UpdateCarTransform();

    const float expected = 2.0f * car.speedKMH;
    float degrees = 0.0f, offAxis = 0.0f;
    turnBetween(mirrored, wheelRotation(1), degrees, offAxis);
    EXPECT_NEAR(degrees, expected, 0.05f);
    EXPECT_LT(offAxis, 1e-4f);
    turnBetween(other, wheelRotation(3), degrees, offAxis);
    EXPECT_NEAR(degrees, expected, 0.05f);
    EXPECT_LT(offAxis, 1e-4f);
}

// A squeal lays a strip; when it ends the strip is closed and the smoke stops, and the next
// squeal begins a strip of its own (its first mark has no area) instead of joining the last.
TEST_F(CarStep, EachSquealLaysItsOwnStripAndSmokesOnlyWhileItLasts) {
    auto smoking = [&](bool on) {
        for (int i = 0; i < 2; ++i)
            if (A::tyreSmoke(car, i)->getComponent<engine::ParticleEmitter>()->emitting != on) return false;
        return true;
    };
    car.gasON = true;
    car.setGear(1);
    car.speedKMH = 20.0f;
    for (int i = 0; i < 5; ++i) car.UpdateCarTransform();
    EXPECT_TRUE(smoking(true));
    const std::size_t firstStrip = marks().size();
    EXPECT_EQ(firstStrip, 10u);  // two rear wheels, five steps

    car.setGear(2);  // no squeal in second gear
    for (int i = 0; i < 20; ++i) car.UpdateCarTransform();
    EXPECT_TRUE(smoking(false));
    EXPECT_EQ(marks().size(), firstStrip);

    car.setGear(1);
    car.UpdateCarTransform();
    car.UpdateCarTransform();
    EXPECT_TRUE(smoking(true));
    const std::vector<engine::Mesh*> all = marks();
    ASSERT_EQ(all.size(), firstStrip + 4);
    for (std::size_t m = firstStrip; m < firstStrip + 2; ++m) {
        const auto& v = all[m]->vertices;
        EXPECT_EQ(v[1], v[2]) << "mark " << m << " should start a strip";
        EXPECT_EQ(v[0], v[3]) << "mark " << m << " should start a strip";
    }
    // The second step's marks carry on from the first's (left after left, right after right).
    for (std::size_t m = firstStrip + 2; m < firstStrip + 4; ++m) {
        const auto& v = all[m]->vertices;
        const auto& prev = all[m - 2]->vertices;
        EXPECT_EQ(v[0], prev[3]) << "mark " << m;
        EXPECT_EQ(v[1], prev[2]) << "mark " << m;
        EXPECT_GT(v[3].z, v[0].z) << "mark " << m << " should reach forward to the wheel";
    }
}

}  // namespace
