// Building a car from its model and record, and restyling it, over a small test model.
#include <gtest/gtest.h>

#include "car/car_power.h"
#include "car/whole_car.h"
#include "car_test_access.h"
#include "car_test_assets.h"
#include "engine/resources/material.h"
#include "engine/resources/resources.h"
#include "engine/scene/world.h"
#include "progress/database.h"
#include "progress/database_static.h"
#include "progress/encode_decode.h"
#include "engine/prefs/pref_store.h"
#include "progress/items.h"

namespace {

using A = WholeCarTestAccess;
using car_test::CarWorld;

// Null both when no car is loaded and when the model has no such child, so tests can check for
// absence without a crash.
engine::GameObject* child(const WholeCar& c, const char* name) { return c.Car ? c.Car->findChild(name) : nullptr; }

// Passes the null of a missing child on, and is also null for a child without a renderer.
engine::MeshRenderer* renderer(const WholeCar& c, const char* name) {
    engine::GameObject* o = child(c, name);
    return o ? o->getComponent<engine::MeshRenderer>() : nullptr;
}

// Material slot 0 holds the paint and slot 1 the decal. The named part must exist and have a
// renderer, since nothing is checked on the way.
engine::Vec4 bodyColor(const WholeCar& c, const char* name = "SASIJA") { return renderer(c, name)->materials[0]->color; }

// Turns the game's colour into the type the materials use, so that the two can be compared
// directly.
engine::Vec4 vec(Color c) { return {c.r, c.g, c.b, c.a}; }

// Gives the number of the visible spoiler only if exactly one is visible. None gives -2, and so do
// several, for example 0 and 3 together. The model must have all seven spoilers, because each
// child is used unchecked.
int shownSpoiler(const WholeCar& c) {
    int shown = -1, count = 0;
    for (int i = 0; i <= 6; ++i)
        if (child(c, ("SPOJLER" + std::to_string(i)).c_str())->activeSelf()) shown = i, ++count;
    return count == 1 ? shown : -2;
}

// Expects the body to have its two slots and returns the second. A null therefore means an empty
// decal slot, unless the slot count was wrong, which is reported as a failure of its own.
std::shared_ptr<engine::Material> decalSlot(const WholeCar& c) {
    auto* r = renderer(c, "SASIJA");
    EXPECT_EQ(r->materials.size(), 2u);
    return r->materials.size() == 2 ? r->materials[1] : nullptr;
}

// Loaded by the same path as the car's decal. The tests compare pointers, so they rely on the
// resource cache giving out one shared material per path.
std::shared_ptr<engine::Material> decal(int n) {
    return engine::Resources::load<engine::Material>("DECALS/DECAL" + std::to_string(n));
}

// A quiet player car with its lights on. The race flag decides whether wheels, smoke and tyre
// marks are set up. Looks and power keep the record's defaults, for LoadCar to fill in.
CarParameters playerRecord(int carID, bool race) {
    CarParameters p;
    p.carID = carID;
    p.active = race;
    p.sound = false;
    p.lights = true;
    return p;
}

// Gives every test a world with models for cars 0, 2 and 4. A test that needs a broken model
// writes over one of them, and one that needs a missing model asks for another number.
class Assembly : public ::testing::Test {
protected:
    void SetUp() override {
        for (int id : {0, 2, 4}) cw.assets.writeCarModel(id);
    }
    // Declared first, so the world is there before the store and item objects are built, and goes
    // only after them.
    CarWorld cw;
    Database db;
    Items items;
};

// Checks the same parts at three levels: the caller's record, the car's own fields and the visible
// model.
TEST_F(Assembly, PlayerCarGetsItsInstalledParts) {
    // The parts must be in the store before LoadCar, which is where they are read and turned into
    // looks and power.
    ASSERT_TRUE(db.installAPartInCar(2, items.decal(2, 3)));
    ASSERT_TRUE(db.installAPartInCar(2, items.spoiler(2, 2)));
    const GameItem paint = items.color(2, 5);
    ASSERT_TRUE(db.installAPartInCar(2, paint));
    const GameItem p0 = items.partsPerformance(2, 0), p1 = items.partsPerformance(2, 1);
    ASSERT_TRUE(db.installAPartInCar(2, p0));
    ASSERT_TRUE(db.installAPartInCar(2, p1));
    const GameItem blower = items.blower(2, 2);
    ASSERT_TRUE(db.installAPartInCar(2, blower));
    ASSERT_TRUE(db.installAPartInCar(4, items.decal(4, 6)));  // another car's part

    WholeCar car;
    CarParameters p = playerRecord(2, true);
    // A wrong power on purpose: for a player car it must be replaced by base power plus gains, not
    // added to.
    p.power = 50.0f;
    car.LoadCar(p);
    ASSERT_NE(car.Car, nullptr);

    const float power = CarPower::CarPowerHP(2) + p0.performanceGain + p1.performanceGain + blower.performanceGain;
    // With gains of zero the power check would pass even if the parts were ignored, so they are
    // first shown to count.
    EXPECT_GT(p0.performanceGain, 0.0f);
    EXPECT_GT(blower.performanceGain, 0.0f);
    // The caller's record carries the decoded parts.
    EXPECT_EQ(p.decal, 3);
    EXPECT_EQ(p.spoiler, 2);
    EXPECT_EQ(p.carColor, paint.color);
    EXPECT_TRUE(p.blower);
    EXPECT_FLOAT_EQ(p.power, power);
    // ... and so does the car and its model.
    EXPECT_FLOAT_EQ(A::power(car), power);
    EXPECT_TRUE(A::blower(car));
    EXPECT_EQ(car.carID, 2);
    EXPECT_EQ(car.currentDecal, 3);
    EXPECT_EQ(car.currentSpoiler, 2);
    EXPECT_EQ(car.currentColor, paint.color);
    EXPECT_EQ(bodyColor(car), vec(paint.color));
    // Both bonnets are painted, though only one is visible at a time, so switching the blower
    // never uncovers an old colour.
    EXPECT_EQ(bodyColor(car, "HAUBA0"), vec(paint.color));
    EXPECT_EQ(bodyColor(car, "HAUBA1"), vec(paint.color));
    EXPECT_EQ(decalSlot(car), decal(3));
    EXPECT_EQ(shownSpoiler(car), 2);
    // With a blower the model shows HAUBA1 and BLOWER in place of HAUBA0. Without one it is the
    // other way round.
    EXPECT_FALSE(child(car, "HAUBA0")->activeSelf());
    EXPECT_TRUE(child(car, "HAUBA1")->activeSelf());
    EXPECT_TRUE(child(car, "BLOWER")->activeSelf());
    EXPECT_EQ(cw.harness->errorCount(), 0);
}

// Shows that the list is worked through in order: looks are replaced by later items, while
// performance gains add up.
TEST_F(Assembly, LaterItemsOverwriteLooksAndAddPower) {
    // Written straight into the store, so that one car holds two decals and two colours.
    const GameItem d1 = items.decal(2, 1), d4 = items.decal(2, 4);
    const GameItem c1 = items.color(2, 1), c6 = items.color(2, 6);
    const GameItem p2 = items.partsPerformance(2, 2), p3 = items.partsPerformance(2, 3);
    // Belongs to car 5 and stands last in the list. If the car number were not checked, its decal
    // 7 would win over decal 4.
    GameItem foreign = items.decal(5, 7);
    const std::vector<GameItem> list{d1, c1, p2, d4, p3, c6, foreign};
    engine::Prefs::setString(Database::INSTALLED_PARTS, EncodeDecode::ObjectToString(list));

    WholeCar car;
    CarParameters p = playerRecord(2, false);
    car.LoadCar(p);
    EXPECT_EQ(car.currentDecal, 4);
    EXPECT_EQ(car.currentColor, c6.color);
    EXPECT_FALSE(A::blower(car));
    EXPECT_FLOAT_EQ(A::power(car), CarPower::CarPowerHP(2) + p2.performanceGain + p3.performanceGain);
}

// Colour and style are treated differently here: the caller's colour gives way to the car's
// default, but the caller's decal and spoiler stay.
TEST_F(Assembly, NoInstalledColourGivesTheFactoryColour) {
    WholeCar car;
    CarParameters p = playerRecord(2, false);
    // Starts with another colour than the expected one, so the test can tell whether LoadCar
    // really replaced it.
    p.carColor = Database::green;
    p.decal = 5;
    p.spoiler = 4;
    car.LoadCar(p);
    EXPECT_EQ(p.carColor, db.DefaultCarColor(2));
    EXPECT_EQ(bodyColor(car), vec(db.DefaultCarColor(2)));
    // Decal and spoiler keep the caller's values when none is installed.
    EXPECT_EQ(car.currentDecal, 5);
    EXPECT_EQ(car.currentSpoiler, 4);
    EXPECT_FLOAT_EQ(A::power(car), CarPower::CarPowerHP(2));
}

// The store holds parts for the very same car number. They belong to the player, so an opponent's
// looks and power must come from its record alone.
TEST_F(Assembly, OpponentRecordIsUsedUnchanged) {
    ASSERT_TRUE(db.installAPartInCar(2, items.color(2, 3)));
    ASSERT_TRUE(db.installAPartInCar(2, items.blower(2, 2)));
    ASSERT_TRUE(db.installAPartInCar(2, items.decal(2, 6)));

    CarParameters p;
    p.oponent = true;
    p.carID = 2;
    p.active = true;
    p.carColor = Database::green;
    p.decal = 1;
    p.spoiler = 5;
    p.power = 321.5f;
    // LoadCar takes the record by reference and writes to it for player cars, so the comparison
    // needs a copy made beforehand.
    const CarParameters before = p;
    WholeCar car;
    car.LoadCar(p);
    ASSERT_NE(car.Car, nullptr);
    EXPECT_EQ(p.carColor, before.carColor);
    EXPECT_EQ(p.power, before.power);
    EXPECT_EQ(p.decal, before.decal);
    EXPECT_FALSE(p.blower);
    // Compared exactly, since the power is only passed on and not calculated.
    EXPECT_EQ(A::power(car), 321.5f);
    EXPECT_TRUE(A::isOponent(car));
    EXPECT_EQ(bodyColor(car), vec(Database::green));
    EXPECT_EQ(decalSlot(car), decal(1));
    EXPECT_EQ(shownSpoiler(car), 5);
    // The player's stored blower must not appear on the opponent, neither in the record nor on the
    // model.
    EXPECT_TRUE(child(car, "HAUBA0")->activeSelf());
    EXPECT_FALSE(child(car, "BLOWER")->activeSelf());
}

TEST_F(Assembly, DecalAndSpoilerWrapAround) {
    WholeCar car;
    CarParameters p = playerRecord(0, false);
    car.LoadCar(p);
    struct Row {
        int request;
        int decal;    // applied decal
        int spoiler;  // applied spoiler
    };
    // Decals run from 0 to 8 and spoilers from 0 to 6. Anything above the end goes to 0 and
    // anything below 0 goes to the last one. It is not a remainder: 9 gives spoiler 0 and not 2,
    // and -7 gives spoiler 6 and not 0.
    const Row rows[] = {{9, 0, 0}, {-1, 8, 6}, {7, 7, 0}, {8, 8, 0}, {6, 6, 6}, {0, 0, 0}, {-7, 8, 6}};
    for (const Row& r : rows) {
        // The second argument makes the change permanent, so the current values must move along
        // with the model.
        car.setDecal(r.request, true);
        car.setSpoiler(r.request, true);
        EXPECT_EQ(car.currentDecal, r.decal) << "request " << r.request;
        EXPECT_EQ(car.currentSpoiler, r.spoiler) << "request " << r.request;
        EXPECT_EQ(decalSlot(car), decal(r.decal)) << "request " << r.request;
        EXPECT_EQ(shownSpoiler(car), r.spoiler) << "request " << r.request;
    }
}

// The last argument of the setters separates trying a part from keeping it. A preview changes only
// the model, and ResetVisualStyle paints the kept style back over it.
TEST_F(Assembly, PreviewLeavesTheStoredStyleAndResetRestoresIt) {
    WholeCar car;
    CarParameters p = playerRecord(0, false);
    // Neither is 0, so a reset that merely went back to the first spoiler and decal would fail.
    p.spoiler = 1;
    p.decal = 2;
    car.LoadCar(p);
    const Color stored = car.currentColor;

    car.setSpoiler(3, false);
    car.setDecal(7, false);
    car.setColor(Database::blue, false);
    car.setBlower(true, false);
    EXPECT_EQ(shownSpoiler(car), 3);
    EXPECT_EQ(decalSlot(car), decal(7));
    EXPECT_EQ(bodyColor(car), vec(Database::blue));
    EXPECT_TRUE(child(car, "BLOWER")->activeSelf());
    // The fields must still hold the kept style while the model shows the preview, because the
    // reset takes its values from them.
    EXPECT_EQ(car.currentSpoiler, 1);
    EXPECT_EQ(car.currentDecal, 2);
    EXPECT_EQ(car.currentColor, stored);
    EXPECT_FALSE(A::blower(car));

    car.ResetVisualStyle(false);
    EXPECT_EQ(shownSpoiler(car), 1);
    EXPECT_EQ(decalSlot(car), decal(2));
    EXPECT_EQ(bodyColor(car), vec(stored));
    EXPECT_FALSE(child(car, "BLOWER")->activeSelf());
    EXPECT_TRUE(child(car, "HAUBA0")->activeSelf());

    // Permanent changes become the style a reset goes back to.
    car.setSpoiler(5, true);
    car.setColor(Database::red, true);
    // A preview on top of the permanent spoiler 5. The reset must go back to 5, not to the spoiler
    // 1 the car was loaded with.
    car.setSpoiler(0, false);
    car.ResetVisualStyle(false);
    EXPECT_EQ(shownSpoiler(car), 5);
    EXPECT_EQ(bodyColor(car), vec(Database::red));
}

TEST_F(Assembly, RaceCarHasWheelsSmokeLightsAndHiddenFlame) {
    // The ground lies at 1.25 and the car is asked for at height 5, so only its y may change, from
    // 5 to 1.25.
    cw.addGround(1.25f);
    WholeCar car;
    CarParameters p = playerRecord(0, true);
    p.position = {1.5f, 5.0f, 0.0f};
    car.LoadCar(p);
    ASSERT_NE(car.Car, nullptr);
    // Dropped onto the ground below the given point; all-zero rotation is no rotation.
    EXPECT_EQ(car.Car->transform().position(), engine::Vec3(1.5f, 1.25f, 0.0f));
    // The constructor takes w first, so this is the identity rotation.
    EXPECT_EQ(car.Car->transform().rotation(), engine::Quat(1, 0, 0, 0));

    const char* wheels[] = {"FL", "FR", "RL", "RR"};
    // Fixes the wheel order as front left, front right, rear left, rear right. The smoke check
    // below relies on it when it takes wheel 2 + i.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(A::wheel(car, i), child(car, wheels[i]));
    for (int i = 0; i < 2; ++i) {
        engine::GameObject* s = A::tyreSmoke(car, i);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->transform().parent(), &car.Car->transform());
        // Smoke belongs to the rear wheels: emitter 0 sits at wheel 2 and emitter 1 at wheel 3.
        const engine::Vec3 wheel = A::wheel(car, 2 + i)->transform().position();
        EXPECT_NEAR(glm::distance(s->transform().position(), wheel), 0.0f, 1e-5f);
        EXPECT_NE(s->getComponent<engine::ParticleEmitter>(), nullptr);
    }
    EXPECT_TRUE(A::tailLight(car)->activeSelf());
    EXPECT_TRUE(A::headlight(car)->activeSelf());
    EXPECT_FALSE(A::flame(car)->activeSelf());
    EXPECT_TRUE(TyreTracksTestAccess::initialized(A::trackLeft(car)));

    // Light probes only on the renderers shown at the end of assembly.
    EXPECT_TRUE(renderer(car, "SASIJA")->useLightProbes);
    // Spoiler 0 is the one on show for this record, spoiler 3 and the flame are hidden.
    EXPECT_TRUE(renderer(car, "SPOJLER0")->useLightProbes);
    EXPECT_FALSE(renderer(car, "SPOJLER3")->useLightProbes);
    EXPECT_FALSE(renderer(car, "plamen")->useLightProbes);
}

// The counterpart of the race car: without the race flag nothing needed only for driving may be
// made, while rotation and lights follow the record.
TEST_F(Assembly, DisplayCarHasNoWheelsSmokeOrMarksAndLightsAsAsked) {
    WholeCar car;
    CarParameters p = playerRecord(0, false);
    p.lights = false;
    p.rotation = engine::quatFromEulerDegrees({0.0f, 90.0f, 0.0f});
    car.LoadCar(p);
    ASSERT_NE(car.Car, nullptr);
    EXPECT_EQ(A::wheel(car, 0), nullptr);
    EXPECT_EQ(A::tyreSmoke(car, 0), nullptr);
    EXPECT_FALSE(TyreTracksTestAccess::initialized(A::trackLeft(car)));
    EXPECT_FALSE(A::tailLight(car)->activeSelf());
    EXPECT_FALSE(A::headlight(car)->activeSelf());
    EXPECT_NEAR(glm::dot(car.Car->transform().rotation(), p.rotation), 1.0f, 1e-5f);
    EXPECT_EQ(cw.countLive("tyresmoke"), 0);
}

// Loading replaces the car on the same object. The old model and its two smoke emitters must go,
// or the counts would show two bodies and four emitters.
TEST_F(Assembly, LoadingTwiceLeavesOneCar) {
    WholeCar car;
    CarParameters p = playerRecord(0, true);
    car.LoadCar(p);
    engine::GameObject* first = car.Car;
    p = playerRecord(2, true);
    car.LoadCar(p);
    EXPECT_NE(car.Car, first);
    EXPECT_TRUE(first->destroyed());
    EXPECT_EQ(cw.countLive("SASIJA"), 1);
    EXPECT_EQ(cw.countLive("tyresmoke"), 2);
    EXPECT_EQ(car.carID, 2);
}

TEST_F(Assembly, MissingOptionalChildrenAreSkipped) {
    // Writes over the model from SetUp. The blower installed next makes LoadCar itself meet the
    // missing parts, not just the setters called afterwards.
    cw.assets.writeCarModel(4, {"HAUBA0", "HAUBA1", "BLOWER", "SPOJLER0", "SPOJLER1", "SPOJLER2", "SPOJLER3",
                                "SPOJLER4", "SPOJLER5", "SPOJLER6"});
    ASSERT_TRUE(db.installAPartInCar(4, items.blower(4, 4)));
    WholeCar car;
    CarParameters p = playerRecord(4, true);
    car.LoadCar(p);
    ASSERT_NE(car.Car, nullptr);
    car.setSpoiler(3, false);
    car.setBlower(false, true);
    car.setColor(Database::red, true);
    // Goes through the whole style once more on a model without spoilers, bonnets or blower. The
    // kept red must still reach the body.
    car.ResetVisualStyle(true);
    EXPECT_EQ(bodyColor(car), vec(Database::red));
    EXPECT_EQ(cw.harness->errorCount(), 0);
}

TEST_F(Assembly, MissingDecalMaterialLeavesTheSlotEmpty) {
    // Removed before the material is first asked for, so that no loaded copy can stand in for the
    // file.
    cw.assets.removeFile("DECALS/DECAL6.material.json");
    WholeCar car;
    CarParameters p = playerRecord(0, false);
    car.LoadCar(p);
    car.setDecal(6, true);
    // The slot is emptied and not left with the earlier decal, and the body keeps its two slots.
    EXPECT_EQ(decalSlot(car), nullptr);
    EXPECT_NE(renderer(car, "SASIJA")->materials[0], nullptr);  // the paint stays
    // An empty slot must not be a dead end: the next decal that exists fills it again.
    car.setDecal(1, true);
    EXPECT_EQ(decalSlot(car), decal(1));
}

// A model lacking a required child gives way to the stand-in car: one line names the model
// and the child, the previous car is gone, and the stand-in has every child the car looks up,
// takes paint, sounds and drives like any car.
TEST_F(Assembly, ModelLackingARequiredChildGivesTheStandInCar) {
    struct Row {
        const char* missing;
        bool race;
        bool standIn;
    };
    const Row rows[] = {{"plamen", false, true}, {"SASIJA", true, true}, {"stopsvjetlo", false, true},
                        {"farsvjetlo", true, true}, {"RL", true, true}, {"FR", false, false}};
    cw.addGround();
    for (const Row& r : rows) {
        cw.assets.writeCarModel(4, {r.missing});
        // Without this the model of the previous row would be served again from the cache and the
        // file just written never read.
        engine::Resources::clearCache();
        // The error counts below are meant for one row, so the lines of the row before must go
        // first.
        engine::Log::clearCaptured();
        WholeCar car;
        // A good car is loaded first, so there is a previous one that the failed load has to clear
        // away.
        CarParameters ok = playerRecord(0, r.race);
        car.LoadCar(ok);
        ASSERT_NE(car.Car, nullptr);
        engine::GameObject* previous = car.Car;

        CarParameters p = playerRecord(4, r.race);
        p.sound = true;
        car.LoadCar(p);
        ASSERT_NE(car.Car, nullptr) << r.missing;
        EXPECT_TRUE(previous->destroyed()) << r.missing;
        EXPECT_EQ(car.Car->findChild("STAND_IN_CAR") != nullptr, r.standIn) << r.missing;
        if (!r.standIn) {
            EXPECT_EQ(cw.harness->errorCount(), 0) << r.missing;
        } else {
            EXPECT_EQ(cw.harness->errorCount(), 1) << r.missing;
            EXPECT_EQ(engine::Log::countContaining("SLS/sls_fbx"), 1) << r.missing;
            // One error in all, one line with the model and one with the child together mean that
            // the same line names both.
            EXPECT_EQ(engine::Log::countContaining(r.missing), 1) << r.missing;
            EXPECT_TRUE(A::sound(car)) << r.missing;
            for (const char* child : {"SASIJA", "stopsvjetlo", "farsvjetlo", "plamen"})
                EXPECT_NE(car.Car->findChild(child), nullptr) << r.missing << " " << child;
            EXPECT_FALSE(car.Car->findChild("plamen")->activeSelf()) << r.missing;
            car.setColor(Database::red, true);
            EXPECT_EQ(bodyColor(car), vec(Database::red)) << r.missing;
            car.setDecal(3, true);
            EXPECT_EQ(decalSlot(car), decal(3)) << r.missing;
            if (r.race) {
                const engine::Vec3 start = car.Car->transform().position();
                car.gasON = true;
                car.shiftUP();
                for (int i = 0; i < 100; ++i) car.UpdateCarTransform();
                EXPECT_GT(glm::length(car.Car->transform().position() - start), 0.5f) << r.missing;
            }
            // Counted again after painting, the decal and the drive, since none of these may add
            // an error to the first.
            EXPECT_EQ(cw.harness->errorCount(), 1) << r.missing;
        }
        // The car is taken away and a frame run before the next row, so each row begins without
        // the last one's objects.
        car.destroyCar();
        cw.harness->runFrames(1);
    }
}

TEST_F(Assembly, MissingModelFileGivesTheStandInCar) {
    engine::Log::clearCaptured();
    WholeCar car;
    CarParameters p = playerRecord(7, true);  // no model written for car 7
    car.LoadCar(p);
    ASSERT_NE(car.Car, nullptr);
    for (const char* child : {"FL", "FR", "RL", "RR", "SASIJA"}) EXPECT_NE(car.Car->findChild(child), nullptr) << child;
    // The loader's line is the one line about it.
    EXPECT_EQ(cw.harness->errorCount() + engine::Log::count(engine::LogLevel::Warning), 1);
    car.UpdateCarTransform();
}

TEST_F(Assembly, EngineSoundOffClearsTheRecordsFlag) {
    // Switched off before loading, because LoadCar compares the record's wish with this setting
    // and clears the flag in the caller's record.
    DatabaseStatic::SetEngineSound(false);
    // Drops earlier calls, so the count at the end covers only this car's loading and driving.
    engine::Audio::clearCalls();
    WholeCar car;
    CarParameters p = playerRecord(0, true);
    p.sound = true;
    car.LoadCar(p);
    EXPECT_FALSE(p.sound);
    EXPECT_FALSE(A::sound(car));
    car.gasON = true;
    car.shiftUP();
    for (int i = 0; i < 30; ++i) car.UpdateCarTransform();
    EXPECT_EQ(cw.countAudio(engine::AudioCall::Kind::Create), 0);
    EXPECT_EQ(cw.harness->errorCount(), 0);
}

TEST_F(Assembly, StepMovesTheModelSpinsWheelsAndPauseHoldsIt) {
    cw.addGround();
    WholeCar car;
    CarParameters p = playerRecord(0, true);
    car.LoadCar(p);
    car.shiftUP();
    // Brings the car up to a speed at which one step moves the model and turns the wheels by an
    // amount that can be measured.
    for (int i = 0; i < 40; ++i) car.UpdateCarTransform();
    ASSERT_GT(car.speedKMH, 5.0f);

    const engine::Vec3 before = car.Car->transform().position();
    const engine::Quat wheelBefore = A::wheel(car, 0)->transform().localRotation();
    car.UpdateCarTransform();
    const engine::Vec3 after = car.Car->transform().position();
    // One step moves the model along z alone, by exactly the distance the car reports for it.
    EXPECT_FLOAT_EQ(after.z - before.z, car.speedTransform);
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    // The turn of a single step, taken from the wheel's rotation relative to the car, so the car's
    // own movement plays no part.
    const float turned = glm::degrees(glm::angle(glm::inverse(wheelBefore) * A::wheel(car, 0)->transform().localRotation()));
    // This comes to 2 degrees per step for each km/h: at 10 km/h, 0.02 x 10 x 100 = 20 degrees.
    EXPECT_NEAR(turned, 0.02f * car.speedKMH * 100.0f, 0.05f);

    // The steps are still called while paused, but the model must stay exactly where the last one
    // left it.
    car.PauseGame(true);
    for (int i = 0; i < 25; ++i) car.UpdateCarTransform();
    EXPECT_EQ(car.Car->transform().position(), after);
}

TEST_F(Assembly, DestroyCarKeepsTheTyreMarks) {
    cw.addGround();
    WholeCar car;
    CarParameters p = playerRecord(0, true);
    car.LoadCar(p);
    car.shiftUP();
    for (int i = 0; i < 60; ++i) car.UpdateCarTransform();
    // Counted before the car goes, since the marks lie in the world and must outlast the model,
    // unlike the body and the smoke.
    const int marks = cw.countLive("Mark");
    ASSERT_GT(marks, 0);
    EXPECT_EQ(marks % 2, 0);  // two rear wheels
    car.destroyCar();
    EXPECT_EQ(car.Car, nullptr);
    EXPECT_EQ(cw.countLive("SASIJA"), 0);
    EXPECT_EQ(cw.countLive("tyresmoke"), 0);
    EXPECT_EQ(cw.countLive("Mark"), marks);
    car.UpdateCarTransform();  // no dangling wheels or smoke
}

}  // namespace
