// Car, interface and menu sounds, read back from the audio call record.
#include <gtest/gtest.h>

#include "car/car_sound.h"
#include "car/game_sounds.h"
#include "car/menu_music.h"
#include "car/whole_car.h"
#include "car_test_access.h"
#include "car_test_assets.h"
#include "engine/scene/world.h"
#include "progress/database_static.h"

namespace {

using car_test::CarWorld;
using engine::AudioCall;
using K = engine::AudioCall::Kind;

// One call, compactly: "Start event:/mustang", "Parameter event:/mustang rpm=4000".
std::string describe(const AudioCall& c) {
    // Indexed by the numeric value of the call kind, so the order here must match the enum. A kind
    // added in the middle of the enum would shift every name after it.
    static const char* names[] = {"Create", "CreateInvalid", "Start", "Stop", "Release", "Pause",
                                  "Position", "Parameter", "OneShot", "Listener"};
    std::string s = std::string(names[static_cast<int>(c.kind)]) + " " + c.path;
    // The value is cut to a whole number to keep the expected strings short, so 2500.7 would read
    // as 2500.
    if (c.kind == K::Parameter) s += " " + c.parameter + "=" + std::to_string(static_cast<int>(c.value));
    // For a stop, a non-zero value means that the sound fades out. For a pause it tells pausing
    // from resuming.
    if (c.kind == K::Stop || c.kind == K::Pause) s += c.value != 0.0f ? " on" : " off";
    return s;
}

// Calls since the last clear, without the listener updates of the frame loop.
std::vector<std::string> calls() {
    std::vector<std::string> out;
    for (const AudioCall& c : engine::Audio::calls())
        if (c.kind != K::Listener) out.push_back(describe(c));
    return out;
}

// The car world is a member, so it is built before SetUp runs. Clearing the log and the call
// record there leaves each test with only what it caused itself.
class Sound : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::clearCaptured();
        engine::Audio::clearCalls();
    }
    CarWorld cw;
};

// For cars 0 to 10 the event follows the remainder of the id by 5: car 7 leaves 2 and plays
// inline4, as car 2 does. The ids outside the table, 11 and -1, both get ferrari.
TEST_F(Sound, EngineEventByCar) {
    struct Row {
        int carID;
        const char* path;
    };
    const Row rows[] = {{0, "event:/mustang"},  {5, "event:/mustang"},  {10, "event:/mustang"},
                        {1, "event:/ferrari"},  {6, "event:/ferrari"},  {11, "event:/ferrari"},
                        {-1, "event:/ferrari"}, {2, "event:/inline4"},  {7, "event:/inline4"},
                        {3, "event:/fmodorig"}, {8, "event:/fmodorig"}, {4, "event:/mustang2"},
                        {9, "event:/mustang2"}};
    for (const Row& r : rows) {
        engine::Audio::clearCalls();
        CarSound s;
        s.InitializeCarSound(r.carID);
        // All three instances are created before anything plays, and only the engine loop starts.
        // The squeal and the blow-off wait for their moment.
        const std::vector<std::string> expected{std::string("Create ") + r.path, "Create event:/squiel",
                                                "Create event:/blowoff", std::string("Start ") + r.path};
        EXPECT_EQ(calls(), expected) << "car " << r.carID;
        EXPECT_TRUE(CarSoundTestAccess::initialized(s));
        // The release calls recorded here are wiped by the clear at the top of the next row.
        s.releaseFMOD();
    }
}

TEST_F(Sound, UpdateSetsPositionsAndParametersAndDrivesTheSqueal) {
    CarSound s;
    s.InitializeCarSound(0);
    engine::Audio::clearCalls();

    s.CarSoundUpdate(true, 4000.0f, false, {1, 2, 3});
    // Every update moves all three instances to the car before it sets the engine's parameters.
    // Load is 1 with the throttle open and 0 with it closed.
    const std::vector<std::string> quiet{"Position event:/squiel", "Position event:/blowoff", "Position event:/mustang",
                                         "Parameter event:/mustang load=1", "Parameter event:/mustang rpm=4000"};
    EXPECT_EQ(calls(), quiet);
    for (const AudioCall& c : engine::Audio::calls())
        if (c.kind == K::Position) {
            EXPECT_EQ(c.position, engine::Vec3(1, 2, 3));
        }

    // Starts on the first squealing step, is not restarted while playing, stops with a
    // fade-out on the first quiet step.
    engine::Audio::clearCalls();
    s.CarSoundUpdate(false, 2500.0f, true, {0, 0, 9});
    s.CarSoundUpdate(false, 2400.0f, true, {0, 0, 10});
    s.CarSoundUpdate(false, 2300.0f, false, {0, 0, 11});
    s.CarSoundUpdate(false, 2200.0f, false, {0, 0, 12});
    // Each step opens with the same five calls, and what follows them shows the squeal. The first
    // squealing step adds a position and a start, the second adds only the position because the
    // sound is already playing, the third adds the stop, and the fourth adds nothing.
    const std::vector<std::string> squeal{
        "Position event:/squiel", "Position event:/blowoff", "Position event:/mustang",
        "Parameter event:/mustang load=0", "Parameter event:/mustang rpm=2500", "Position event:/squiel",
        "Start event:/squiel",
        "Position event:/squiel", "Position event:/blowoff", "Position event:/mustang",
        "Parameter event:/mustang load=0", "Parameter event:/mustang rpm=2400", "Position event:/squiel",
        "Position event:/squiel", "Position event:/blowoff", "Position event:/mustang",
        "Parameter event:/mustang load=0", "Parameter event:/mustang rpm=2300", "Stop event:/squiel on",
        "Position event:/squiel", "Position event:/blowoff", "Position event:/mustang",
        "Parameter event:/mustang load=0", "Parameter event:/mustang rpm=2200"};
    EXPECT_EQ(calls(), squeal);
}

TEST_F(Sound, PauseReleaseAndBlowOff) {
    CarSound s;
    s.InitializeCarSound(3);
    engine::Audio::clearCalls();
    s.BlowOffValve();
    s.PauseSoud(true);
    s.PauseSoud(false);
    s.releaseFMOD();
    // Pausing and releasing go to the engine loop first and then to the squeal, and each instance
    // is stopped before it is released.
    const std::vector<std::string> expected{
        "Start event:/blowoff",       "Pause event:/fmodorig on",  "Pause event:/squiel on",
        "Pause event:/fmodorig off",  "Pause event:/squiel off",   "Stop event:/fmodorig on",
        "Release event:/fmodorig",    "Stop event:/squiel on",     "Release event:/squiel"};
    EXPECT_EQ(calls(), expected);
    // Released instances take no more calls.
    engine::Audio::clearCalls();
    s.PauseSoud(true);
    s.releaseFMOD();
    EXPECT_TRUE(calls().empty());
}

TEST_F(Sound, MissingEngineEventLeavesTheCarSilentWithOneLinePerStep) {
    // The bank has to be rewritten before the audio is initialised again, since that call is given
    // the bank's path. Car 7 is used because its engine event is the missing inline4.
    cw.assets.writeBank({"event:/inline4"});
    engine::Audio::init(engine::makeNullAudioBackend(), cw.assets.root() + "/audio/bank.json");
    // Cleared after the new initialisation, so that the counts below cover only the car's own
    // messages.
    engine::Log::clearCaptured();
    CarSound s;
    s.InitializeCarSound(7);
    EXPECT_EQ(engine::Log::countContaining("Cant find sound file: engine"), 1);
    EXPECT_FALSE(CarSoundTestAccess::initialized(s));
    for (int i = 0; i < 3; ++i) s.CarSoundUpdate(true, 3000.0f, true, {});
    // The update refuses to run without a complete set of sounds and logs once per call: three
    // updates, three lines.
    EXPECT_EQ(engine::Log::countContaining("Engine sound not initiaized"), 3);
    EXPECT_EQ(cw.countAudio(K::Start), 0);
    // Pausing and releasing must also get through when no engine instance exists.
    s.PauseSoud(true);
    s.releaseFMOD();
}

// The squeal counts as much as the engine loop: car 0's engine event is in the bank, yet without
// the squeal nothing starts and updates report the sound as not initialised. The message names the
// squeal, which separates this case from a missing engine event.
TEST_F(Sound, MissingSquealEventLeavesTheCarSilent) {
    cw.assets.writeBank({"event:/squiel"});
    engine::Audio::init(engine::makeNullAudioBackend(), cw.assets.root() + "/audio/bank.json");
    engine::Log::clearCaptured();
    CarSound s;
    s.InitializeCarSound(0);
    EXPECT_EQ(engine::Log::countContaining("Cant find sound file: squiel"), 1);
    EXPECT_EQ(engine::Log::countContaining("Cant find sound file: engine"), 0);
    EXPECT_EQ(cw.countAudio(K::Start), 0);
    s.CarSoundUpdate(true, 3000.0f, false, {});
    EXPECT_EQ(engine::Log::countContaining("Engine sound not initiaized"), 1);
}

// Through the car: sound created at assembly, the squeal follows the squeal condition,
// every accepted gear change hisses, a refused one does not.
TEST_F(Sound, RaceCarSoundThroughTheCar) {
    cw.assets.writeCarModel(5);
    cw.addGround();
    WholeCar car;
    CarParameters p;
    p.carID = 5;
    p.active = true;
    p.sound = true;
    car.LoadCar(p);
    ASSERT_NE(car.Car, nullptr);
    EXPECT_EQ(cw.countAudio(K::Create, "event:/mustang"), 1);
    EXPECT_EQ(cw.countAudio(K::Start, "event:/mustang"), 1);

    // The test never opens the throttle itself. The shift shuts it and the end of the 11-step
    // delay opens it, and that is what sets the car moving.
    car.shiftUP();
    EXPECT_EQ(cw.countAudio(K::Start, "event:/blowoff"), 1);
    int squealStartStep = -1;
    // Runs until the first squeal, with 60 steps as a limit in case it never comes.
    for (int step = 0; step < 60 && squealStartStep < 0; ++step) {
        car.UpdateCarTransform();
        if (cw.countAudio(K::Start, "event:/squiel") == 1) {
            squealStartStep = step;
            // The squeal is judged on the speed after the step, so it starts in the very step that
            // passes 5 km/h. Until then every step must end at 5 or below.
            EXPECT_GT(car.speedKMH, 5.0f);
        } else {
            EXPECT_LE(car.speedKMH, 5.0f);
        }
    }
    ASSERT_GE(squealStartStep, 0);
    car.shiftUP();  // second gear: the squeal ends on the next step
    car.UpdateCarTransform();
    EXPECT_EQ(cw.countAudio(K::Stop, "event:/squiel"), 1);
    EXPECT_EQ(cw.countAudio(K::Start, "event:/blowoff"), 2);

    // Setting the gear directly makes no hiss. The third one belongs to the shift from sixth to
    // seventh, and the refused shift after it adds nothing.
    car.setGear(6);
    car.shiftUP();
    car.shiftUP();  // already in 7th
    EXPECT_EQ(cw.countAudio(K::Start, "event:/blowoff"), 3);

    car.PauseGame(true);
    // One pause for the engine loop and one for the squeal.
    EXPECT_EQ(cw.countAudio(K::Pause), 2);
    engine::Audio::clearCalls();
    for (int i = 0; i < 5; ++i) car.UpdateCarTransform();
    EXPECT_TRUE(calls().empty());  // a paused car updates no sound
    car.PauseGame(false);
    car.releaseFMOD();
    EXPECT_EQ(cw.countAudio(K::Release), 2);
    EXPECT_EQ(cw.harness->errorCount(), 0);
}

// Loading a car again must first release the sound of the previous build. Two loads give two
// creates and one release, which leaves exactly one loop alive.
TEST_F(Sound, RebuildingACarWithSoundLeavesOneEngineLoop) {
    cw.assets.writeCarModel(0);
    WholeCar car;
    for (int i = 0; i < 2; ++i) {
        CarParameters p;
        p.active = true;
        p.sound = true;
        car.LoadCar(p);
    }
    EXPECT_EQ(cw.countAudio(K::Create, "event:/mustang"), 2);
    EXPECT_EQ(cw.countAudio(K::Release, "event:/mustang"), 1);
    // Rebuilt silent (a display car), the last engine loop goes too.
    CarParameters quiet;
    quiet.sound = false;
    car.LoadCar(quiet);
    EXPECT_EQ(cw.countAudio(K::Release, "event:/mustang"), 2);
    // Both loops were stopped as well as released, so none is left playing after the silent
    // rebuild.
    EXPECT_EQ(cw.countAudio(K::Stop, "event:/mustang"), 2);
}

// The setting is read at each beep, so only the calls before it is switched off and after it is
// switched on again are recorded: two of the three.
TEST_F(Sound, BeepFollowsItsSetting) {
    GameSounds::Beep();
    DatabaseStatic::SetBeepSound(false);
    GameSounds::Beep();
    DatabaseStatic::SetBeepSound(true);
    GameSounds::Beep();
    EXPECT_EQ(cw.countAudio(K::OneShot, "event:/beep"), 2);
    // The beep belongs to the interface and not to a place in the world, so it is played at the
    // origin.
    for (const AudioCall& c : engine::Audio::calls()) EXPECT_EQ(c.position, engine::Vec3(0.0f));
}

TEST_F(Sound, OneShotsAtAPosition) {
    GameSounds::PlayBlowoff({1, 2, 3});
    GameSounds::PlaySquiel({4, 5, 6});
    const auto& c = engine::Audio::calls();
    ASSERT_EQ(calls(), (std::vector<std::string>{"OneShot event:/blowoff", "OneShot event:/squiel"}));
    // Counted from the end of the raw record, which still holds the listener updates that calls()
    // leaves out. The assertion above guarantees that there are at least two entries.
    EXPECT_EQ(c[c.size() - 2].position, engine::Vec3(1, 2, 3));
    EXPECT_EQ(c.back().position, engine::Vec3(4, 5, 6));
}

// Adds a menu music object to the cleared audio record. The initialised flag is static and
// outlives a test, so it is reset before the component is made. The object is marked to be kept
// across scenes, which the scene load test relies on.
class Music : public Sound {
protected:
    void SetUp() override {
        Sound::SetUp();
        MenuMusic::initialized = false;
        object = cw.world().createObject("menumusic");
        music = object->addComponent<MenuMusic>();
        cw.world().keepAcrossScenes(object);
    }
    engine::GameObject* object = nullptr;
    MenuMusic* music = nullptr;
};

// The setting decides only whether the music may start. The instance is created even with the
// setting off, and a stop works after it has been switched off. Starting twice or stopping twice
// records a single call, and the one instance is reused throughout.
TEST_F(Music, StartFollowsTheSettingStopDoesNot) {
    music->StartMusic();  // menu music is off on a fresh store
    EXPECT_EQ(calls(), (std::vector<std::string>{"Create event:/menumusic"}));
    EXPECT_TRUE(MenuMusic::initialized);

    DatabaseStatic::SetMenuMusic(true);
    music->StartMusic();
    music->StartMusic();  // already playing
    DatabaseStatic::SetMenuMusic(false);
    music->StopMusic();
    music->StopMusic();   // no longer playing
    EXPECT_EQ(calls(), (std::vector<std::string>{"Create event:/menumusic", "Start event:/menumusic",
                                                 "Stop event:/menumusic on"}));
}

// Pausing before any start is allowed and does not block a later start.
TEST_F(Music, PauseAndDestroy) {
    music->PauseMusic();
    DatabaseStatic::SetMenuMusic(true);
    music->StartMusic();
    // Destroying the object stops and releases the music within the call, with no frame run in
    // between, and clears the static flag so that a later object can set itself up.
    cw.world().destroy(object);
    EXPECT_EQ(calls(), (std::vector<std::string>{"Create event:/menumusic", "Pause event:/menumusic on",
                                                 "Start event:/menumusic", "Stop event:/menumusic on",
                                                 "Release event:/menumusic"}));
    EXPECT_FALSE(MenuMusic::initialized);
}

// A music object made after the first one was destroyed plays again.
TEST_F(Music, ANewMusicObjectAfterTheFirstWasDestroyedPlays) {
    DatabaseStatic::SetMenuMusic(true);
    music->StartMusic();
    cw.world().destroy(object);
    engine::Audio::clearCalls();
    engine::GameObject* again = cw.world().createObject("menumusic");
    // The second object must create an instance of its own, because the first one's was released
    // with it.
    again->addComponent<MenuMusic>()->StartMusic();
    EXPECT_EQ(calls(), (std::vector<std::string>{"Create event:/menumusic", "Start event:/menumusic"}));
}

TEST_F(Music, SurvivesASceneLoad) {
    // An empty scene brings no objects, so a music object found after the load can only be the one
    // that was kept.
    cw.assets.writeFile("scenes/EMPTY.json", R"({"objects": []})");
    DatabaseStatic::SetMenuMusic(true);
    music->StartMusic();
    ASSERT_TRUE(cw.harness->loadScene("EMPTY"));
    // Compares pointers, so the same object has to survive. A new one with the same name would not
    // pass.
    EXPECT_EQ(cw.world().find("menumusic"), object);
    EXPECT_EQ(cw.countAudio(K::Stop), 0);
    EXPECT_TRUE(MenuMusic::initialized);
}

}  // namespace
