// The feel of speed: the chase camera's view widening with speed and the streaks past
// 150 km/h, both held off by the LESS MOTION switch.
#include <gtest/gtest.h>

#include "engine/resources/mesh.h"
#include "engine/scene/components.h"
#include "progress/view_settings.h"
#include "race/speed_feel.h"
#include "race_fixture.h"

namespace {

using racetest::Race;

TEST(SpeedFeel, ViewWidensWithSpeedAndStreaksStartAtAHundredAndFifty) {
    struct Case {
        float kmh;
        bool reduced;
        // A negative fov skips the view check, so that row tests only the streaks.
        float fov, streaks;
    };
    // The full-motion rows fit two straight ramps: the view gains 10 degrees from 80 to 250 km/h,
    // so 165, halfway, gives 65; the streaks gain 0.25 for every 15 km/h above 150, so 180 gives
    // 0.5.
    const Case cases[] = {{0, false, 60, 0},     {80, false, 60, 0},    {165, false, 65, 0.25f},  {149.9f, false, -1, 0},
                          {180, false, -1, 0.5f}, {250, false, 70, 1},   {400, false, 70, 1},  {250, true, 60, 0},
                          {180, true, 60, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kmh) + (c.reduced ? " reduced" : ""));
        if (c.fov >= 0) {
            EXPECT_NEAR(SpeedFeel::fieldOfView(60, c.kmh, c.reduced), c.fov, 1e-3f);
        }
        EXPECT_NEAR(SpeedFeel::streakStrength(c.kmh, c.reduced), c.streaks, 1e-3f);
    }
    EXPECT_GT(SpeedFeel::streakStrength(151, false), 0.0f);
}

// Looks the camera up on every call, so it still works after a scene reload; a scene with
// PLAYER_KAMERA must be loaded.
float chaseFov() { return engine::findObject("PLAYER_KAMERA")->getComponent<engine::Camera>()->fieldOfView; }

TEST(SpeedFeel, InARaceTheViewAndStreaksFollowTheSwitch) {
    for (bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
        Race r;
        ASSERT_TRUE(r.loaded);
        // The switch is read when the race starts: set it, then start again.
        r.h.store().setInt(ViewSettings::kReducedMotionKey, reduced ? 1 : 0);
        ASSERT_TRUE(r.h.loadScene("CITY"));
        // The reload began a new race, so the clock's origin is taken again for the times below.
        r.t0 = engine::Time::timeExact();
        const float base = chaseFov();
        const engine::GameObject* streaks = r.player()->speedFeel().streaks();
        ASSERT_NE(streaks, nullptr);
        // The countdown gives GO at 5.0 s; a press before the check at 4.8 s would be a false
        // start.
        r.shiftUpAt(5.0);
        bool sawStreaks = false;
        while (r.car().speedKMH < 140.0f && r.t() < 30.0) r.driveFrame();
        EXPECT_FALSE(streaks->activeSelf()) << "no streaks below 150 km/h";
        const std::shared_ptr<engine::Mesh> mesh = streaks->getComponent<engine::MeshRenderer>()->mesh;
        unsigned lastVersion = mesh->version;
        while (r.car().speedKMH < 190.0f && r.t() < 40.0) {
            r.driveFrame();
            // With reduced motion every frame should leave here, so sawStreaks stays false.
            if (!streaks->activeSelf()) continue;
            sawStreaks = true;
            // Drawn anew each frame: two crossed ribbons a streak, as long as 0.15 s of road.
            EXPECT_NE(mesh->version, lastVersion);
            lastVersion = mesh->version;
            // Two ribbons of four corners make 8 vertices; two triangles each make 12 indices.
            ASSERT_EQ(mesh->vertices.size(), SpeedFeel::kStreaks * 8u);
            ASSERT_EQ(mesh->triangles().size(), SpeedFeel::kStreaks * 12u);
            // Dividing by 3.6 turns km/h into m/s: at 180 km/h, 50 m/s for 0.15 s is 7.5 m.
            const float length = r.car().speedKMH / 3.6f * 0.15f;
            const float carZ = r.carZ();
            // One ribbon per pass: corners 0 and 1 are at the far end, 3 and 2 at the near end.
            for (std::size_t q = 0; q < mesh->vertices.size(); q += 4) {
                const engine::Vec3* v = &mesh->vertices[q];
                EXPECT_NEAR(v[0].z - v[3].z, length, 1e-3f);
                EXPECT_NEAR(v[1].z - v[2].z, length, 1e-3f);
                EXPECT_GT(v[0].z, carZ - 6.5f);
                EXPECT_GT(std::abs(v[0].x), 3.5f);
            }
        }
        // The loop also ends at 40 s, so a car that never got fast enough fails here.
        ASSERT_GE(r.car().speedKMH, 190.0f);
        r.h.runFrames(40);  // the view eases towards its width
        if (reduced) {
            EXPECT_FLOAT_EQ(chaseFov(), base);
            EXPECT_FALSE(sawStreaks);
        } else {
            EXPECT_GT(chaseFov(), base + 5.0f);
            EXPECT_TRUE(sawStreaks);
        }
    }
}

}  // namespace
