// Building a WholeCar from its model and parameter record, and restyling it afterwards.
#include <array>
#include <string>
#include <vector>

#include "car/car_power.h"
#include "car/contact_shadow.h"
#include "car/stand_in_car.h"
#include "car/whole_car.h"
#include "engine/core/log.h"
#include "engine/resources/material.h"
#include "engine/resources/model.h"
#include "engine/resources/particle_effect.h"
#include "engine/resources/resources.h"
#include "engine/scene/world.h"
#include "progress/database_static.h"

namespace {

// Asked of a model only when the car is active. LoadCar reads rl and rr without a null check when
// it places the smoke, so it depends on this list having been checked.
constexpr std::array<const char*, 4> kWheels{"FL", "FR", "RL", "RR"};
// Asked of every model. LoadCar switches the flame off without a null check and relies on "plamen"
// being here.
constexpr std::array<const char*, 4> kAlwaysRequired{"stopsvjetlo", "farsvjetlo", "plamen", "SASIJA"};
constexpr std::array<const char*, 3> kPainted{"SASIJA", "HAUBA0", "HAUBA1"};
// The position in this array is the spoiler ID that setSpoiler compares with, so the order
// matters.
constexpr std::array<const char*, 7> kSpoilers{"SPOJLER0", "SPOJLER1", "SPOJLER2", "SPOJLER3",
                                               "SPOJLER4", "SPOJLER5", "SPOJLER6"};

bool hasNode(const engine::Model& model, std::string_view name) {
    for (const auto& n : model.nodes)
        if (n.name == name) return true;
    return false;
}

// The first required child the model lacks, or nullptr when it has them all.
const char* missingChild(const engine::Model& model, bool raceCar) {
    if (raceCar)
        for (const char* n : kWheels)
            if (!hasNode(model, n)) return n;
    for (const char* n : kAlwaysRequired)
        if (!hasNode(model, n)) return n;
    return nullptr;
}

engine::Vec4 toVec4(Color c) { return engine::Vec4(c.r, c.g, c.b, c.a); }

// Wraps a request past either end: above `count` gives 0, below 0 gives `count`.
int wrapIndex(int id, int count) {
    // The valid range includes `count` itself. With count 5, a request for 5 stays 5, 6 gives 0
    // and -1 gives 5, so stepping either way goes round in a circle.
    if (id > count) return 0;
    if (id < 0) return count;
    return id;
}

}  // namespace

// Clears the pointers only and destroys nothing. It must follow the destruction of Car, because
// the children go with their parent and these pointers would be left dangling.
void WholeCar::forgetModelObjects() {
    Car = nullptr;
    fl = fr = rl = rr = nullptr;
    flame = tailLight = headlight = nullptr;
    tyreSmoke0 = tyreSmoke1 = nullptr;
}

// The parameters are taken first, then a usable model is settled on, and only then is the old car
// destroyed. The style setters come last because they do nothing to the looks while Car is null.
void WholeCar::LoadCar(CarParameters& carPar) {
    if (!DatabaseStatic::GetEngineSound()) carPar.sound = false;

    // Both branches give the caller's own record. An opponent's is used as it stands, while the
    // player's is first overwritten with the installed parts.
    CarParameters& p = carPar.oponent ? carPar : DecodeInstalledParts(carPar.carID, carPar);
    takeParameters(p);
    sound = carPar.sound;
    isOponent = carPar.oponent;

    // A model that is missing (the loader said so) or lacks a required child is replaced by
    // the stand-in car, so the car can still be driven and the race finished.
    const std::string modelPath = bp.autoModelFileName(carPar.carID);
    std::shared_ptr<engine::Model> model;
    if (!modelPath.empty()) model = engine::Resources::load<engine::Model>(modelPath);
    if (const char* missing = model ? missingChild(*model, carPar.active) : nullptr) {
        engine::Log::error("Car model " + modelPath + " lacks the child " + missing + "; a stand-in car is used");
        model = nullptr;
    }
    if (!model) model = standInCarModel();

    // A rebuilt car keeps no sound of the car it replaces.
    if (sound)
        fmz.InitializeCarSound(carPar.carID);
    else
        fmz.releaseFMOD();

    // With no ground under the requested position, the car is put at the world origin.
    const engine::Vec3 ground = engine::world().raycastDown(carPar.position).value_or(engine::Vec3(0.0f));

    if (Car) engine::destroyObject(Car);
    // Needed although Car is set again just below: an inactive car gets no new wheel or smoke
    // pointers, so the old ones would still point into the destroyed model.
    forgetModelObjects();
    const engine::Quat q = engine::quatFromXYZW(carPar.rotation.x, carPar.rotation.y, carPar.rotation.z, carPar.rotation.w);
    Car = engine::world().instantiate(*model, ground, q);
    ContactShadow::addUnder(*Car);

    if (carPar.active) {
        fl = Car->findChild("FL");
        fr = Car->findChild("FR");
        rl = Car->findChild("RL");
        rr = Car->findChild("RR");

        // Without the effect (the loader logged it) there is simply no smoke.
        if (auto smoke = engine::Resources::load<engine::ParticleEffect>(tyreSmokePath)) {
            tyreSmoke0 = engine::world().instantiate(smoke, rl->transform().position(), engine::Quat(1, 0, 0, 0));
            tyreSmoke1 = engine::world().instantiate(smoke, rr->transform().position(), engine::Quat(1, 0, 0, 0));
            // The smoke hangs on the car and not on the wheels it starts from, so it travels along
            // without turning with them.
            tyreSmoke0->transform().setParent(&Car->transform(), true);
            tyreSmoke1->transform().setParent(&Car->transform(), true);
        }
        trackRight.Initialize();
        trackLeft.Initialize();
    }

    tailLight = Car->findChild("stopsvjetlo");
    headlight = Car->findChild("farsvjetlo");
    flame = Car->findChild("plamen");
    flame->setActive(false);

    setCarLights(carPar.lights);

    // Passing true stores the values again, which also replaces an out-of-range decal or spoiler
    // ID from the record with its wrapped one.
    setColor(currentColor, true);
    setDecal(currentDecal, true);
    setSpoiler(currentSpoiler, true);
    setBlower(blower, true);

    EnableLightProbes();
}

// Destroying the model first leaves Car null, so the position is counted in modelessZ from 0.
// Power comes straight from the record; installed parts are not looked up.
void WholeCar::buildWithoutModel(const CarParameters& p) {
    destroyCar();
    takeParameters(p);
    sound = false;
    isOponent = p.oponent;
    modelessZ = 0.0f;
}

// Copies the IDs unwrapped; setDecal and setSpoiler do the wrapping when a model is dressed.
void WholeCar::takeParameters(const CarParameters& p) {
    currentDecal = p.decal;
    currentSpoiler = p.spoiler;
    carID = p.carID;
    power = p.power;
    blower = p.blower;
    currentColor = p.carColor;
}

// Power is set to the car's base figure before gains are added, so decoding one record twice does
// not pile them up. A base of 300 with an engine of 50 and a part of 20 gives 370. If several
// decals, colours or spoilers are listed, the last one wins.
CarParameters& WholeCar::DecodeInstalledParts(int id, CarParameters& carPar2) {
    carPar2.power = CarPower::CarPowerHP(id);
    bool haveColor = false;
    for (const GameItem& item : bp.getListOfInstalledParts(id)) {
        if (item.type == "decal") {
            carPar2.decal = item.decal_ID;
        } else if (item.type == "color") {
            carPar2.carColor = item.color;
            haveColor = true;
        } else if (item.type == "spoiler") {
            carPar2.spoiler = item.spoiler_ID;
        } else if (item.type == "engine") {
            carPar2.blower = true;
            carPar2.power += item.performanceGain;
        } else if (item.type == "parts") {
            carPar2.power += item.performanceGain;
        }
    }
    // Without an installed colour the default replaces whatever the record held, whereas decal,
    // spoiler and blower keep the record's values when no item sets them.
    if (!haveColor) carPar2.carColor = bp.DefaultCarColor(id);
    return carPar2;
}

// A call that is not permanent changes the model but leaves currentColor alone, which is what lets
// ResetVisualStyle undo a preview.
void WholeCar::setColor(Color boja, bool permanent) {
    if (permanent) currentColor = boja;
    if (!Car) return;
    for (const char* name : kPainted) {
        engine::GameObject* part = Car->findChild(name);
        if (!part) continue;
        auto* r = part->getComponent<engine::MeshRenderer>();
        if (r && !r->materials.empty() && r->materials[0]) r->materials[0]->color = toVec4(boja);
    }
}

void WholeCar::setDecal(int decalID, bool permanent) {
    const int id = wrapIndex(decalID, Database::decalCount);
    if (permanent) currentDecal = id;
    if (!Car) return;
    engine::GameObject* body = Car->findChild("SASIJA");
    auto* r = body ? body->getComponent<engine::MeshRenderer>() : nullptr;
    if (!r) return;
    // Not a material (or missing): the decal slot stays empty.
    std::shared_ptr<engine::Material> decal = engine::Resources::load<engine::Material>(bp.decalFileName(id));
    // Slot 0 stays the paint, where setColor looks for it, and slot 1 is the decal. Rebuilding the
    // list as exactly these two keeps repeated calls from stacking decals.
    std::shared_ptr<engine::Material> paint = r->materials.empty() ? nullptr : r->materials[0];
    r->materials = {std::move(paint), std::move(decal)};
}

void WholeCar::setSpoiler(int spoilerID, bool permanent) {
    const int id = wrapIndex(spoilerID, Database::spoilerCount);
    if (permanent) currentSpoiler = id;
    if (!Car) return;
    // Goes through all spoilers, not just the chosen one, so that the previous one is hidden. An
    // ID without an entry in the list hides them all.
    for (int i = 0; i < static_cast<int>(kSpoilers.size()); ++i)
        if (engine::GameObject* s = Car->findChild(kSpoilers[static_cast<std::size_t>(i)])) s->setActive(i == id);
}

void WholeCar::setBlower(bool blowerOnOff, bool permanent) {
    if (permanent) blower = blowerOnOff;
    if (!Car) return;
    // HAUBA0 and HAUBA1 are exchanged for one another, and BLOWER appears together with HAUBA1. A
    // model may lack any of the three.
    if (engine::GameObject* o = Car->findChild("HAUBA0")) o->setActive(!blowerOnOff);
    if (engine::GameObject* o = Car->findChild("HAUBA1")) o->setActive(blowerOnOff);
    if (engine::GameObject* o = Car->findChild("BLOWER")) o->setActive(blowerOnOff);
}

void WholeCar::ResetVisualStyle(bool permanent) {
    setColor(currentColor, permanent);
    setDecal(currentDecal, permanent);
    setSpoiler(currentSpoiler, permanent);
    setBlower(blower, permanent);
}

void WholeCar::setCarLights(bool onOff) {
    if (headlight) headlight->setActive(onOff);
    if (tailLight) tailLight->setActive(onOff);
}

void WholeCar::EnableLightProbes() {
    if (!Car) return;
    std::vector<engine::MeshRenderer*> renderers;
    // Reaches only the children attached by now, which is why LoadCar calls this at its end.
    Car->getComponentsInChildren<engine::MeshRenderer>(renderers, false);
    for (engine::MeshRenderer* r : renderers) r->useLightProbes = true;
}

// The stored style and the drivetrain fields are left as they were.
void WholeCar::destroyCar() {
    if (Car) engine::destroyObject(Car);
    forgetModelObjects();
}
