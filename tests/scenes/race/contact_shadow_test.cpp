// Cars stand on the ground: every wheel's lowest point touches the floor or road under it,
// and a soft shadow lies flat just above that ground, under the body and round all four
// wheels, in the race (both cars, every model), the showroom and the garage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "car/contact_shadow.h"
#include "engine/resources/mesh.h"
#include "engine/scene/components.h"
#include "race_fixture.h"
#include "screens/main_script.h"
#include "screens/tune_script.h"

namespace {

using racetest::Race;

// Lowest world y of everything drawn under `o`.
float lowestPoint(engine::GameObject& o) {
    std::vector<engine::MeshRenderer*> rs;
    o.getComponentsInChildren<engine::MeshRenderer>(rs, true);
    float lo = 1e9f;
    for (engine::MeshRenderer* r : rs) {
        if (!r->mesh) continue;
        const engine::Mat4 m = r->gameObject()->transform().worldMatrix();
        for (const engine::Vec3& v : r->mesh->vertices) lo = std::min(lo, engine::Vec3(m * engine::Vec4(v, 1.0f)).y);
    }
    return lo;
}

float groundUnder(engine::Vec3 p) {
    return engine::world().raycastDown(p + engine::Vec3(0, 3, 0)).value_or(engine::Vec3(0.0f)).y;
}

void expectGrounded(WholeCar& car, const std::string& what) {
    SCOPED_TRACE(what);
    ASSERT_NE(car.Car, nullptr);
    engine::GameObject* shadow = car.Car->findChild(ContactShadow::kObjectName);
    ASSERT_NE(shadow, nullptr) << "no contact shadow";
    EXPECT_TRUE(shadow->activeInHierarchy());
    const engine::Mat4 toShadow = glm::inverse(shadow->transform().worldMatrix());
    const float ground = groundUnder(car.Car->transform().position());
    const float lift = shadow->transform().position().y - ground;
    EXPECT_GT(lift, 0.0f) << "the shadow must lie above the ground, not in it";
    EXPECT_LT(lift, 0.03f) << "the shadow must lie on the ground";
    for (const char* name : {"FL", "FR", "RL", "RR"}) {
        engine::GameObject* wheel = car.Car->findChild(name);
        ASSERT_NE(wheel, nullptr) << name;
        EXPECT_NEAR(lowestPoint(*wheel), ground, 0.02f) << name << " should touch the ground";
        // Each wheel stands inside the shadow's dark part (the shadow's unit square).
        const engine::Vec3 local = engine::Vec3(toShadow * engine::Vec4(wheel->transform().position(), 1.0f));
        EXPECT_LT(std::abs(local.x), 0.5f) << name << " outside the shadow across the car";
        EXPECT_LT(std::abs(local.z), 0.5f) << name << " outside the shadow along the car";
    }
    // Matched to the body: no wider than the car plus a hand's breadth each side.
    const engine::Vec3 scale = shadow->transform().localScale();  // the car itself is not scaled
    EXPECT_GT(scale.x, 1.2f);
    EXPECT_LT(scale.x, 2.6f);
    EXPECT_GT(scale.z, 3.0f);
    EXPECT_LT(scale.z, 5.6f);
}

TEST(ContactShadow, BothRaceCarsOfEveryModelStandOnTheirShadows) {
    for (int carId = 0; carId <= 10; ++carId) {
        Race r({.playerCar = carId});
        ASSERT_TRUE(r.loaded);
        expectGrounded(r.car(), "player car " + std::to_string(carId));
        expectGrounded(r.oponentCar(), "opponent of car " + std::to_string(carId));
    }
}

TEST(ContactShadow, ShowroomAndGarageCarsHaveOneShadowEach) {
    racetest::registerScriptsOnce();
    for (const char* scene : {"SHOWROOM", "TUNE"}) {
        SCOPED_TRACE(scene);
        engine::testing::Harness h;
        h.store().setInt("PLAYER_CAR", 4);
        ASSERT_TRUE(h.loadScene(scene));
        h.runFrames(2);
        WholeCar* car = nullptr;
        if (auto* s = h.world().findScript<MainScript>()) car = &s->cr;
        if (auto* s = h.world().findScript<TuneScript>()) car = &s->autoCR;
        ASSERT_NE(car, nullptr);
        expectGrounded(*car, scene);
        // The showroom's mirror image under the glossy floor casts none of its own.
        int shadows = 0;
        for (const auto& o : h.world().objects()) shadows += !o->destroyed() && o->name() == ContactShadow::kObjectName;
        EXPECT_EQ(shadows, 1);
    }
}

}  // namespace
