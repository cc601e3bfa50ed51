// Start-up and showroom through the real scenes: the language chosen at start-up, the
// showroom loaded in the background, the menu music made once and kept, browsing the cars,
// the padlock, the power bars, the swipe and the race button.
#include <set>

#include "car/car_power.h"
#include "engine/core/game_time.h"
#include "engine/prefs/pref_store.h"
#include "engine/resources/model.h"
#include "engine/resources/resources.h"
#include "screen_test_support.h"
#include "gui/gl_skr_gui_rects.h"
#include "screens/main_script.h"

namespace screentest {
namespace {

using engine::Vec2;

// --- start-up ---

struct LanguageCase {
    // Empty stands for a system that reports no language, and the test expects the English text
    // for it.
    const char* code;
    const char* tuneText;  // the showroom's garage button afterwards
};

// Runs the same start-up once per language code, so a failure names the code that broke.
class StartupLanguage : public ScreenTest, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(StartupLanguage, ShowroomTextsFollowTheSystemLanguage) {
    HarnessOptions o;
    o.language = GetParam().code;
    auto h = Boot(o);
    ASSERT_TRUE(h->loadScene("STARTUP"));
    // The showroom loads in the background while the loading text shows.
    EXPECT_TRUE(h->world().loadInProgress());
    // The loading text can be found only after a frame has been drawn, so one frame runs between
    // the load and the search.
    h->runFrames(1);
    EXPECT_NE(h->findControl(GUITekst::loading(), GuiRecord::Kind::Label), nullptr);
    ASSERT_TRUE(h->runUntilScene("SHOWROOM"));
    // The showroom's controls are looked up in drawn frames, so the new scene gets two frames
    // before its button is sought.
    h->runFrames(2);
    EXPECT_NE(h->findControl(GetParam().tuneText, GuiRecord::Kind::Button), nullptr) << GetParam().code;
    EXPECT_EQ(h->errorCount(), 0) << Errors(*h);
}

// The four codes hr, sr, sh and bs must all give the Croatian text. An unlisted language such as
// de, and an empty code, must fall back to English.
INSTANTIATE_TEST_SUITE_P(Codes, StartupLanguage,
                         ::testing::Values(LanguageCase{"hr", "NADOGRADI"}, LanguageCase{"sr", "NADOGRADI"},
                                           LanguageCase{"sh", "NADOGRADI"}, LanguageCase{"bs", "NADOGRADI"},
                                           LanguageCase{"en", "UPGRADE"}, LanguageCase{"de", "UPGRADE"},
                                           LanguageCase{"", "UPGRADE"}),
                         [](const auto& info) {
                             // GoogleTest refuses an empty test name, so the empty code is given
                             // the suffix "none".
                             return std::string(*info.param.code ? info.param.code : "none");
                         });

// Shared base for the showroom tests. SetUp boots a default harness but loads no scene, so a test
// can first write preferences or reboot with other options, then call Open.
class Showroom : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        h = Boot();
    }
    // The old harness is destroyed before the new one is built; a plain assignment would let both
    // live at once while Boot runs. Afterwards ms still points into the old world, so Open must
    // run before ms is used again.
    void Reboot(HarnessOptions o = {}) {
        h.reset();
        h = Boot(o);
    }
    // An ASSERT in a helper returns from the helper alone, so callers wrap this in
    // ASSERT_NO_FATAL_FAILURE to stop the test too. Without that, a failed load would go on to use
    // a null or stale ms.
    void Open() {
        ASSERT_TRUE(h->loadScene("SHOWROOM"));
        h->runFrames(2);
        ms = h->world().findScript<MainScript>();
        ASSERT_NE(ms, nullptr);
    }
    // Works out the layout from the current screen size, so it must be called after the boot that
    // sets that size. Rects kept from an earlier boot would send taps to the wrong place.
    GlSkrGUIRects Rects() const {
        GlSkrGUIRects r;
        r.RecalculateGUIRects(static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height()));
        return r;
    }
    // Objects already marked destroyed may still be in the list, so they are skipped. Each
    // comparison adds 0 or 1 to the count.
    int MusicObjects() const {
        int n = 0;
        for (const auto& o : h->world().objects()) n += !o->destroyed() && o->name() == "menumusic";
        return n;
    }
    // Counts the recorded calls that match both the kind and the exact path.
    int AudioCalls(engine::AudioCall::Kind kind, std::string_view path) const {
        int n = 0;
        for (const auto& c : h->audio()) n += c.kind == kind && c.path == path;
        return n;
    }
    std::unique_ptr<Harness> h;
    // Not owned: it points at a script inside the world of h and is valid only while that scene
    // and harness live.
    MainScript* ms = nullptr;
};

TEST_F(Showroom, MenuMusicIsMadeOnceOnAPersistentObjectAndKeptAcrossScenes) {
    // Written before any scene loads, so the setting is already there when the start-up scene
    // runs.
    engine::Prefs::setInt("MENU_MUSIC", 1);
    ASSERT_TRUE(h->loadScene("STARTUP"));
    ASSERT_TRUE(h->runUntilScene("SHOWROOM"));
    h->runFrames(1);
    // The address is kept to be compared later. Finding an object of the same name would not show
    // that it is the same object.
    engine::GameObject* music = h->world().find("menumusic");
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->persistent());
    EXPECT_NE(music->getComponent<MenuMusic>(), nullptr);
    EXPECT_EQ(AudioCalls(engine::AudioCall::Kind::Create, "event:/menumusic"), 1);
    EXPECT_GE(AudioCalls(engine::AudioCall::Kind::Start, "event:/menumusic"), 1);

    // Away to the settings and back twice: still one object, the same one, one instance.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(h->loadScene("SETTINGS"));
        h->runFrames(2);
        // Checked in the settings scene as well, since a copy remade on returning to the showroom
        // could otherwise hide a loss here.
        EXPECT_EQ(h->world().find("menumusic"), music);
        ASSERT_TRUE(h->loadScene("SHOWROOM"));
        h->runFrames(2);
        EXPECT_EQ(MusicObjects(), 1);
        EXPECT_EQ(h->world().find("menumusic"), music);
    }
    // The total covers the whole test: remaking the music on each return would give 3 here instead
    // of 1.
    EXPECT_EQ(AudioCalls(engine::AudioCall::Kind::Create, "event:/menumusic"), 1);
}

TEST_F(Showroom, FreshStoreShowsCarZeroOwnedWithTuneAndRace) {
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ(ms->selectedCar, 0);
    ASSERT_NE(ms->cr.Car, nullptr);
    EXPECT_EQ(ms->cr.carID, 0);
    EXPECT_NE(h->findControl("UPGRADE", GuiRecord::Kind::Button), nullptr);
    EXPECT_NE(h->findControl("RACE", GuiRecord::Kind::Button), nullptr);
    EXPECT_EQ(FindTexture(*h, "gui/locked/locked"), nullptr);
    EXPECT_EQ(engine::Application::targetFrameRate(), 35);
    EXPECT_EQ(h->errorCount(), 0) << Errors(*h);
}

TEST_F(Showroom, ArrowsWrapAndStoreEveryCarAtOnce) {
    ASSERT_NO_FATAL_FAILURE(Open());
    const GlSkrGUIRects r = Rects();
    struct Step {
        bool next;
        int car;
    };
    // The steps run in order from car 0: back wraps to 10, then 9, and forward gives 10, wraps to
    // 0, then 1. Both ends of the range 0 to 10 are crossed, each in its own direction.
    const Step steps[] = {{false, 10}, {false, 9}, {true, 10}, {true, 0}, {true, 1}};
    for (const Step& s : steps) {
        TapRect(*h, s.next ? r.rightRect : r.leftRect);
        EXPECT_EQ(ms->selectedCar, s.car);
        // The default of -1 tells a missing entry from a stored car 0.
        EXPECT_EQ(engine::Prefs::getInt("PLAYER_CAR", -1), s.car) << "stored at once";
        EXPECT_EQ(ms->cr.carID, s.car);
        // The race, tune and settings buttons raise this flag when leaving; changing the car must
        // not, as the scene stays.
        EXPECT_FALSE(ms->loading);
        h->runFrames(1);
        // Nothing was added to the store, so car 0 is the only one owned. The other cars must show
        // the padlock in place of both buttons.
        const bool owned = s.car == 0;
        EXPECT_EQ(h->findControl("UPGRADE", GuiRecord::Kind::Button) != nullptr, owned) << s.car;
        EXPECT_EQ(h->findControl("RACE", GuiRecord::Kind::Button) != nullptr, owned) << s.car;
        const GuiRecord* lock = FindTexture(*h, "gui/locked/locked");
        EXPECT_EQ(lock != nullptr, !owned) << s.car;
        if (lock) {
            EXPECT_TRUE(RectNear(lock->rect, r.lockedRect));
        }
        // The arrows and the settings button stay whatever the car.
        EXPECT_NE(FindAt(*h, r.leftRect, GuiRecord::Kind::Button), nullptr);
        EXPECT_NE(FindAt(*h, r.rightRect, GuiRecord::Kind::Button), nullptr);
        EXPECT_NE(FindAt(*h, r.settingsRect, GuiRecord::Kind::Button), nullptr);
    }
    // One model on show after all the rebuilds, with its mirror image as a child.
    int cars = 0;
    for (const auto& o : h->world().objects())
        if (!o->destroyed() && o->transform().parent() == nullptr && o.get() == ms->cr.Car) ++cars;
    EXPECT_EQ(cars, 1);
    bool mirrored = false;
    // The mirror image is recognised by its negative vertical scale.
    for (engine::Transform* c : ms->cr.Car->transform().children())
        if (c->localScale().y < 0.0f) mirrored = true;
    EXPECT_TRUE(mirrored);
    EXPECT_EQ(h->errorCount(), 0) << Errors(*h);
}

// Looking through the line-up keeps only the car on show: each car passed by leaves the
// cache at the end of the frame, not at the next scene; one looked at again is read again.
TEST_F(Showroom, CarsPassedByLeaveTheCacheAndTheOneOnShowStays) {
    ASSERT_NO_FATAL_FAILURE(Open());
    const GlSkrGUIRects r = Rects();
    auto model = [&](int car) { return engine::Resources::load<engine::Model>(ms->bp.autoModelFileName(car)); };
    // Weak pointers let the test watch a model without keeping it alive. The shared pointer
    // returned by the load ends with this statement, so whatever keeps the model afterwards is
    // outside the test.
    std::weak_ptr<engine::Model> first = model(0);
    ASSERT_FALSE(first.expired());
    std::weak_ptr<engine::Model> second;
    for (int car : {1, 2}) {
        TapRect(*h, r.rightRect);
        // A passed car leaves the cache at the end of a frame, so a frame must finish after each
        // tap before expiry can be checked.
        h->runFrames(1);
        ASSERT_EQ(ms->selectedCar, car);
        // Taken while car 1 is on show. Calling model(1) after moving on would load it again and
        // spoil the check.
        if (car == 1) second = model(1);
    }
    EXPECT_TRUE(first.expired()) << "car 0, passed by, is still cached";
    EXPECT_TRUE(second.expired()) << "car 1, passed by, is still cached";
    EXPECT_FALSE(model(2) == nullptr);
    // A raw address, so that the test itself does not hold the model and make the next check pass
    // by its own doing.
    const engine::Model* onShow = model(2).get();
    h->runFrames(2);
    EXPECT_EQ(model(2).get(), onShow) << "the car on show is kept, not read again";
    TapRect(*h, r.leftRect);
    TapRect(*h, r.leftRect);
    h->runFrames(1);
    ASSERT_EQ(ms->selectedCar, 0);
    EXPECT_NE(ms->cr.Car, nullptr);
    EXPECT_EQ(h->errorCount(), 0) << Errors(*h);
}

TEST_F(Showroom, TheFirstCarIsTurnedHalfRoundAndTheArrowsKeepTheOrientation) {
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NE(ms->cr.Car, nullptr);
    // A half turn about the vertical axis (either sign of the same rotation).
    const engine::Quat halfTurn = engine::quatFromXYZW(0.0f, 1.0f, 0.0f, 0.0f);
    // A quaternion and its negative are the same rotation, so the absolute dot product is 1 when
    // the two agree.
    EXPECT_NEAR(std::abs(glm::dot(ms->cr.Car->transform().localRotation(), halfTurn)), 1.0f, 1e-5f);

    // Whatever the car on show faces, the next car and the previous one face the same way.
    const engine::Quat turned = engine::quatFromEulerDegrees({0.0f, 63.0f, 0.0f});
    // An angle of 63 degrees cannot be mistaken for the half turn a first car gets, so a reset on
    // changing cars would show.
    ms->cr.Car->transform().setLocalRotation(turned);
    const GlSkrGUIRects r = Rects();
    for (const Rect* arrow : {&r.rightRect, &r.rightRect, &r.leftRect}) {
        TapRect(*h, *arrow);
        ASSERT_NE(ms->cr.Car, nullptr);
        EXPECT_NEAR(std::abs(glm::dot(ms->cr.Car->transform().localRotation(), turned)), 1.0f, 1e-5f)
            << "car " << ms->cr.carID;
    }
}

TEST_F(Showroom, ButtonTextIsThreeHundredthsOfTheWidth) {
    // The size is cut down, not rounded: 0.03 x 1280 = 38.4 gives 38, and 0.03 x 1920 = 57.6 gives
    // 57, where rounding would give 58.
    const struct { int W, H, font; } cases[] = {{1280, 720, 38}, {1920, 1080, 57}, {800, 480, 24}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.W);
        HarnessOptions o;
        o.width = c.W;
        o.height = c.H;
        Reboot(o);
        ASSERT_NO_FATAL_FAILURE(Open());
        for (const char* text : {"UPGRADE", "RACE"}) {
            const GuiRecord* b = h->findControl(text, GuiRecord::Kind::Button);
            ASSERT_NE(b, nullptr) << text;
            EXPECT_EQ(b->fontSize, c.font) << text;
        }
    }
}

TEST_F(Showroom, OwnedCarFromTheStoreShowsWithoutPadlock) {
    Database bp;
    // Both the ownership and the choice are stored before Open, because the scene must find them
    // when it loads.
    bp.AddCar(3);
    bp.playerCar(3);
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ(ms->selectedCar, 3);
    EXPECT_NE(h->findControl("RACE", GuiRecord::Kind::Button), nullptr);
    EXPECT_EQ(FindTexture(*h, "gui/locked/locked"), nullptr);
}

TEST_F(Showroom, DamagedStoredCarShowsCarZeroWithOneErrorLine) {
    // The cars run from 0 to 10, so 42 names none of them. The showroom must fall back to car 0
    // and also write 0 back to the store.
    engine::Prefs::setInt("PLAYER_CAR", 42);
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ(ms->selectedCar, 0);
    ASSERT_NE(ms->cr.Car, nullptr);
    EXPECT_FALSE(ms->loading);
    EXPECT_EQ(engine::Prefs::getInt("PLAYER_CAR", -1), 0);
    EXPECT_EQ(engine::Log::countContaining("stored player car 42"), 1);
}

struct BarCase {
    const char* name;
    int car;
    bool allUpgrades;     // the engine entry and all five performance parts installed
    float yellowOverW;    // expected heights as fractions of W
    float greenOverW;
};

class PowerBars : public Showroom, public ::testing::WithParamInterface<BarCase> {};

TEST_P(PowerBars, HeightsFollowBaseAndUpgradedPower) {
    const BarCase& c = GetParam();
    Database bp;
    bp.AddCar(c.car);
    bp.playerCar(c.car);
    if (c.allUpgrades) {
        bp.installAPartInCar(c.car, Items().blower(c.car, 0));
        for (int k = 0; k < 5; ++k) bp.installAPartInCar(c.car, Items().partsPerformance(c.car, k));
    }
    ASSERT_NO_FATAL_FAILURE(Open());
    // Every expected position and height is a fraction of the width, vertical ones included. The
    // black bar ends at 0.09 W + 0.2 W = 0.29 W, the common bottom from which the coloured bars
    // grow upwards.
    const float W = 1280.0f;
    const GuiRecord* black = FindTexture(*h, "showroom/bars/barBlack");
    const GuiRecord* yellow = FindTexture(*h, "showroom/bars/barYellow");
    const GuiRecord* green = FindTexture(*h, "showroom/bars/barGreen");
    ASSERT_TRUE(black && yellow && green);
    EXPECT_TRUE(RectNear(black->rect, {0.01f * W, 0.09f * W, 0.02f * W, 0.2f * W}));
    const float bottom = 0.29f * W;
    EXPECT_TRUE(RectNear(yellow->rect, {0.01f * W, bottom - c.yellowOverW * W, 0.02f * W, c.yellowOverW * W}));
    EXPECT_TRUE(RectNear(green->rect, {0.01f * W, bottom - c.greenOverW * W, 0.02f * W, c.greenOverW * W}));
    // The green (base power) is drawn over the yellow (upgraded power).
    EXPECT_LT(yellow, green);
}

// Without upgrades both bars are equal and the green hides the yellow. The upgrades add 0.026 W
// for either car. For car 10 the yellow reaches 0.206 W, taller than the black bar's 0.2 W, so its
// top lies at 0.084 W, above the black one's 0.09 W.
INSTANTIATE_TEST_SUITE_P(Examples, PowerBars,
                         ::testing::Values(BarCase{"car0_plain", 0, false, 0.1f, 0.1f},
                                           BarCase{"car0_all_upgrades", 0, true, 0.126f, 0.1f},
                                           BarCase{"car10_all_upgrades", 10, true, 0.206f, 0.18f}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- swipe ---

TEST_F(Showroom, SwipeTurnsByTheFilteredSumAndKeepsTurningAfterTheFingerLifts) {
    ASSERT_NO_FATAL_FAILURE(Open());
    auto& p = h->platform();
    const float yaw0 = ms->cameraRotationX;
    p.touchDown({600, 400});
    h->runFrames(1);
    // Four movements of 10 pixels fill the ring: 0.1 x (4 x 10) = 4 degrees per step.
    for (int k = 1; k <= 4; ++k) {
        p.touchMove({600.0f + 10.0f * static_cast<float>(k), 400});
        h->runFrames(1);
    }
    EXPECT_NEAR(ms->deltaSwipe.x, 4.0f, 1e-4f);
    EXPECT_NEAR(ms->deltaSwipe.y, 0.0f, 1e-4f);
    EXPECT_GT(ms->cameraRotationX, yaw0);

    // Lifted: the lift frame feeds one zero, then the rate stays for good.
    p.touchUp();
    h->runFrames(2);
    const float rate = ms->deltaSwipe.x;
    // The zero from the lift pushes one movement out of the ring: 0.1 x (10 + 10 + 10 + 0) = 3
    // degrees per step.
    EXPECT_NEAR(rate, 3.0f, 1e-4f);
    const float before = ms->cameraRotationX;
    // Turning goes by fixed steps, which need not match the frames one for one, so the steps are
    // counted, not assumed to be 50.
    const long steps0 = engine::Time::fixedStepCount();
    h->runFrames(50);
    const long steps = engine::Time::fixedStepCount() - steps0;
    EXPECT_NEAR(ms->cameraRotationX - before, rate * static_cast<float>(steps), 1e-2f);

    // A finger held still feeds zeros: four steps later the view stands.
    p.touchDown({600, 400});
    h->runFrames(6);
    EXPECT_NEAR(ms->deltaSwipe.x, 0.0f, 1e-6f);
    const float held = ms->cameraRotationX;
    h->runFrames(5);
    EXPECT_FLOAT_EQ(ms->cameraRotationX, held);
    p.touchUp();
    h->runFrames(1);

    // The rig carries the angles (pitch about x, yaw about y).
    engine::GameObject* rig = h->world().find("CAMERA_OBJECT");
    ASSERT_NE(rig, nullptr);
    // The fields are named after the swipe's axes, not the rotation's: cameraRotationY is the
    // angle about x and cameraRotationX the angle about y.
    const engine::Quat expected =
        engine::quatFromEulerDegrees({ms->cameraRotationY, ms->cameraRotationX, 0.0f});
    EXPECT_NEAR(std::abs(glm::dot(rig->transform().rotation(), expected)), 1.0f, 1e-4f);
}

TEST_F(Showroom, SwipeIsCompensatedForTheScreenWidth) {
    HarnessOptions o;
    o.width = 640;
    o.height = 360;
    Reboot(o);
    ASSERT_NO_FATAL_FAILURE(Open());
    auto& p = h->platform();
    p.touchDown({300, 200});
    h->runFrames(1);
    // Half the pixels on half the width: the same 4 degrees per step as on 1280.
    for (int k = 1; k <= 4; ++k) {
        // 5 pixels on a width of 640 count as 5 x 1280 / 640 = 10, so four of them give 0.1 x 40 =
        // 4.
        p.touchMove({300.0f + 5.0f * static_cast<float>(k), 200});
        h->runFrames(1);
    }
    EXPECT_NEAR(ms->deltaSwipe.x, 4.0f, 1e-4f);
    p.touchUp();
    h->runFrames(1);
}

TEST_F(Showroom, PitchStaysWithinItsLimits) {
    ASSERT_NO_FATAL_FAILURE(Open());
    auto& p = h->platform();
    struct Drag {
        float dy;  // GUI pixels per frame (down is positive, so the view pitches down)
        float limit;
    };
    // The second drag starts from where the first left the view, near the upper limit, and so has
    // to cross the whole range of 55 degrees.
    for (const Drag& d : {Drag{-20.0f, 5.0f}, Drag{20.0f, -50.0f}}) {
        p.touchDown({600, 360});
        h->runFrames(1);
        float minPitch = 1e9f, maxPitch = -1e9f;
        for (int k = 1; k <= 30; ++k) {
            p.touchMove({600, 360.0f + d.dy * static_cast<float>(k)});
            h->runFrames(1);
            // The extremes are taken after every frame, so a brief step past a limit is caught
            // even if the next frame corrects it.
            minPitch = std::min(minPitch, ms->cameraRotationY);
            maxPitch = std::max(maxPitch, ms->cameraRotationY);
        }
        p.touchUp();
        // The view keeps turning after the finger lifts, so these frames go on pushing against the
        // limit.
        h->runFrames(20);
        EXPECT_GE(minPitch, -50.0f);
        EXPECT_LE(maxPitch, 5.0f);
        EXPECT_FLOAT_EQ(d.dy < 0.0f ? maxPitch : minPitch, d.limit) << "the swipe reaches the limit";
        EXPECT_GE(ms->cameraRotationY, -50.0f);
        EXPECT_LE(ms->cameraRotationY, 5.0f);
    }
}

// --- leaving ---

TEST_F(Showroom, RacePicksEveryTrackAndStartsOneLoad) {
    std::set<std::string> tracks;
    // Each seed fixes one random choice of track. The loop ends as soon as three different tracks
    // were seen, and twelve seeds are the most it tries.
    for (std::uint64_t seed = 1; seed <= 12 && tracks.size() < 3; ++seed) {
        HarnessOptions o;
        o.seed = seed;
        Reboot(o);
        ASSERT_NO_FATAL_FAILURE(Open());
        const GlSkrGUIRects r = Rects();
        TapRect(*h, r.raceRect);
        EXPECT_TRUE(ms->loading);
        EXPECT_TRUE(h->world().loadInProgress());
        // A second press finds only the loading label.
        h->runFrames(1);
        EXPECT_EQ(h->findControl("RACE"), nullptr);
        EXPECT_NE(h->findControl(GUITekst::loading(), GuiRecord::Kind::Label), nullptr);
        EXPECT_EQ(Buttons(*h).size(), 0u);
        // Taps the place where the button was; the load already running must go on undisturbed.
        TapRect(*h, r.raceRect);
        ASSERT_TRUE(h->runUntil([&] { return !h->world().loadInProgress(); }, 5.0));
        tracks.insert(h->world().activeSceneName());
        h.reset();
    }
    EXPECT_EQ(tracks, (std::set<std::string>{"CITY", "CANAL", "TUNEL"}));
}

TEST_F(Showroom, TuneAndSettingsButtonsOpenTheirScenes) {
    struct Case {
        bool tune;
        const char* scene;
    };
    for (const Case& c : {Case{true, "TUNE"}, Case{false, "SETTINGS"}}) {
        Reboot();
        ASSERT_NO_FATAL_FAILURE(Open());
        const GlSkrGUIRects r = Rects();
        TapRect(*h, c.tune ? r.tuneRect : r.settingsRect);
        // The flag goes up with the tap, while the new scene arrives some frames later.
        EXPECT_TRUE(ms->loading);
        ASSERT_TRUE(h->runUntilScene(c.scene)) << c.scene;
        EXPECT_EQ(h->errorCount(), 0) << Errors(*h);
        h.reset();
    }
}

}  // namespace
}  // namespace screentest
