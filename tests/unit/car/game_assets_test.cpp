// Every car of the game builds from the game's own generated assets.
#include <gtest/gtest.h>

#include "car/whole_car.h"
#include "engine/resources/resources.h"
#include "engine/scene/world.h"
#include "engine/testing/harness.h"
#include "progress/database.h"

namespace {

TEST(GameAssets, EveryCarBuildsAsARaceCarWithSound) {
    engine::testing::Harness h;
    for (int id = 0; id < Database::kCarCount; ++id) {
        const std::string model(Database::autoModelFile[static_cast<std::size_t>(id)]);
        // The skip leaves the whole test, not just this car, so the first model that is not built
        // ends the run.
        if (engine::Resources::resolve(model, ".glb").empty()) GTEST_SKIP() << "generated assets not built: " << model;
        engine::Log::clearCaptured();
        WholeCar car;
        CarParameters p;
        p.carID = id;
        p.active = true;
        p.sound = true;
        p.lights = true;
        // The remainders keep the choices within 0 to 8 for decals and 0 to 6 for spoilers, while
        // varying them from car to car.
        p.decal = id % 9;
        p.spoiler = id % 7;
        car.LoadCar(p);
        // The lines below dereference the model, so a failed build has to stop the test here.
        ASSERT_NE(car.Car, nullptr) << model;
        for (const char* name : {"FL", "FR", "RL", "RR", "stopsvjetlo", "farsvjetlo", "plamen", "SASIJA"})
            EXPECT_NE(car.Car->findChild(name), nullptr) << model << " " << name;
        car.gasON = true;
        car.shiftUP();
        // The gear change shuts the throttle for 11 steps, so 50 steps cover the delay and then
        // driving in first.
        for (int i = 0; i < 50; ++i) car.UpdateCarTransform();
        car.releaseFMOD();
        car.destroyCar();
        EXPECT_EQ(h.errorCount(), 0) << model;
        EXPECT_EQ(engine::Log::count(engine::LogLevel::Warning), 0) << model;
        // Repeats each offending log line in the failure text, since the counts above do not say
        // what went wrong.
        for (const auto& line : h.log())
            if (line.level != engine::LogLevel::Info) ADD_FAILURE() << model << ": " << line.text;
        h.runFrames(1);
    }
}

}  // namespace
