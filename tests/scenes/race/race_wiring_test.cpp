// How the race controller wires the car, the chase camera, the sounds and the scene
// changes together: what no single part shows on its own.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

#include "engine/audio/audio.h"
#include "race_fixture.h"
#include "unit/car/car_test_access.h"

namespace {

using engine::AudioCall;
using racetest::Race;

TEST(RaceWiring, ChaseCameraStandsBehindTheCarAsItWasBeforeEachStep) {
    // The camera is placed from the car's position before the step that moves the car, so
    // it trails by that step; placed after it, it would sit a step further up the road.
    Race r;
    ASSERT_TRUE(r.loaded);
    const engine::GameObject* camera = r.h.world().find("PLAYER_KAMERA");
    ASSERT_TRUE(camera);
    r.shiftUpAt(5.0);
    r.runTo(6.0);
    for (int step = 0; step < 150; ++step) {
        const engine::Vec3 before = r.car().Car->transform().position();
        r.h.runFrames(1);  // one fixed step
        ASSERT_GT(r.carZ() - before.z, 0.05f) << "the car drives on";
        const float pullBack = CameraRiggingTestAccess::dumper(*r.player()->cameraMain);
        const engine::Vec3 c = camera->transform().position();
        ASSERT_NEAR(c.z, before.z - 5.0f - pullBack, 1e-3f) << "step " << step;
        ASSERT_FLOAT_EQ(c.x, before.x);
        ASSERT_NEAR(c.y, before.y + 2.0f, 0.001f * 0.1f * r.car().speedKMH + 1e-4f);
    }
}

TEST(RaceWiring, RestartAfterAFalseStartPutsTheCarBackOnTheLine) {
    // In first from 1.7 s the car rolls off at READY until the false start brakes it.
    Race r;
    ASSERT_TRUE(r.loaded);
    r.shiftUpAt(1.7);
    r.runTo(6.0);
    ASSERT_EQ(r.player()->playerGUI, PlayerGUI::startedEarlier);
    ASSERT_GT(r.carZ(), 5.0f);
    ASSERT_TRUE(r.h.press("RESTART"));
    const double restart = r.t();
    const engine::Vec3 p = r.car().Car->transform().position();
    EXPECT_NEAR(p.z, 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(p.x, 1.5f);
    EXPECT_EQ(r.car().getGear(), 0);
    // ... and it stays there through the new countdown.
    r.runTo(restart + 4.9);
    EXPECT_NEAR(r.carZ(), 0.0f, 1e-3f);
}

// The looping sounds of both cars: engine and squeal.
std::vector<std::uint32_t> loopingSounds(Race& r) {
    std::vector<std::uint32_t> ids;
    for (WholeCar* car : {&r.car(), &r.oponentCar()}) {
        const CarSound& s = WholeCarTestAccess::fmz(*car);
        for (const engine::EventInstance* e : {&CarSoundTestAccess::engineFM(s), &CarSoundTestAccess::squiel(s)})
            if (e->isValid()) ids.push_back(e->id());
    }
    return ids;
}

// The calls of `kind` (with `value`, for pauses) made for `id` from call number `from` on.
int callsSince(std::size_t from, AudioCall::Kind kind, std::uint32_t id, float value = 0.0f) {
    const auto& calls = engine::Audio::calls();
    int n = 0;
    for (std::size_t i = from; i < calls.size(); ++i)
        n += calls[i].kind == kind && calls[i].instance == id &&
             (kind != AudioCall::Kind::Pause || calls[i].value == value);
    return n;
}

TEST(RaceWiring, BothCarsSoundsPauseWithTheRaceAndAreReleasedWithItsScene) {
    Race r;
    ASSERT_TRUE(r.loaded);
    r.shiftUpAt(5.0);
    r.runTo(6.0);
    const std::vector<std::uint32_t> ids = loopingSounds(r);
    ASSERT_EQ(ids.size(), 4u) << "engine and squeal of both cars";

    struct Step {
        const char* what;
        std::function<void()> act;
        AudioCall::Kind kind;
        float value;
    };
    const Step steps[] = {
        {"pause button", [&] { r.tap(r.player()->layout().pauseButton); }, AudioCall::Kind::Pause, 1.0f},
        {"resume button", [&] { r.tap(r.player()->layout().resumeButton); }, AudioCall::Kind::Pause, 0.0f},
        {"back key", [&] { r.h.pressBack(); }, AudioCall::Kind::Pause, 1.0f},
        {"YES, to the result screen",
         [&] {
             ASSERT_TRUE(r.h.press("YES"));
             ASSERT_TRUE(r.h.runUntilScene("TROPHEY", 1.0));
         },
         AudioCall::Kind::Release, 0.0f},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const std::size_t from = engine::Audio::calls().size();
        s.act();
        for (std::uint32_t id : ids) EXPECT_EQ(callsSince(from, s.kind, id, s.value), 1) << "instance " << id;
    }
}

// One car's finish: its line and the flag it raises once past it.
struct FinishCase {
    const char* car;
    std::function<float&(Race&)> line;
    std::function<float(Race&)> z;
    std::function<bool(Race&)> finished;
};

TEST(RaceWiring, ACarExactlyOnTheFinishLineHasNotFinished) {
    const FinishCase cases[] = {
        {"player", [](Race& r) -> float& { return r.player()->finishLineZ; }, [](Race& r) { return r.carZ(); },
         [](Race& r) { return r.player()->finished; }},
        {"opponent", [](Race& r) -> float& { return r.oponent()->finishLineZ; },
         [](Race& r) { return r.oponentZ(); }, [](Race& r) { return r.oponent()->finished; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.car);
        Race r;
        ASSERT_TRUE(r.loaded);
        r.runTo(1.0);  // both cars stand still before the start
        c.line(r) = c.z(r);
        r.h.runFrames(5);
        EXPECT_FALSE(c.finished(r)) << "on the line";
        c.line(r) = std::nextafter(c.z(r), -1.0f);
        r.h.runFrames(1);
        EXPECT_TRUE(c.finished(r)) << "just past the line";
    }
}

TEST(RaceWiring, ASecondExitRequestWhileTheResultScreenLoadsChangesNothing) {
    // The quit dialog's YES and the exit after the finish can both ask for the result screen;
    // the second request must not start the load again (which would postpone the swap).
    auto framesToResult = [](int extraRequests) {
        Race r;
        EXPECT_TRUE(r.loaded);
        r.runTo(6.0);
        r.h.pressBack();
        EXPECT_TRUE(r.h.press("YES"));
        EXPECT_TRUE(r.h.world().loadInProgress());
        int frames = 0;
        for (; frames < 50 && r.h.world().activeSceneName() != "TROPHEY"; ++frames) {
            if (frames < extraRequests && r.player()) r.player()->LoadLevelExit();
            r.h.runFrames(1);
        }
        return frames;
    };
    const int once = framesToResult(0);
    ASSERT_LT(once, 50);
    EXPECT_EQ(framesToResult(1), once);
    EXPECT_EQ(framesToResult(3), once);
}

}  // namespace
