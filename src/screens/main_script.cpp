#include "screens/store_notice.h"
#include "screens/main_script.h"

#include <string>

#include "car/car_parameters.h"
#include "car/car_power.h"
#include "car/contact_shadow.h"
#include "car/game_sounds.h"
#include "car/menu_music.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/platform/platform.h"
#include "engine/scene/world.h"
#include "progress/prizes.h"
#include "texts/gui_tekst.h"
#include "gui/my_gui.h"
#include "screens/screen_common.h"

namespace {
// Styles of the showroom skin beyond the screen's own: the quit dialog's panel and heading.
constexpr int kDialogStyle = 18;
constexpr int kDialogHeadingStyle = 19;
}  // namespace

void MainScript::LoadResources() {
    skinBtn = screens::LoadSkin("showroom/skinV2");
    barBlack = screens::LoadTexture("showroom/bars/barBlack");
    barGreen = screens::LoadTexture("showroom/bars/barGreen");
    barYellow = screens::LoadTexture("showroom/bars/barYellow");
    lockedIcon = screens::LoadTexture(rp.ResourceLockedIcon());
}

void MainScript::start() {
    LoadResources();
    kamera_GO = engine::findObject("CAMERA_OBJECT");
    if (!kamera_GO) engine::Log::error("MainScript: the scene has no CAMERA_OBJECT; the view cannot be turned");
    engine::Application::setTargetFrameRate(kTargetFrameRate);

    int stored = bp.playerCar();
    if (stored < 0 || stored > kLastCar) {
        // Only a damaged store holds such a number; show car 0 rather than no car at all.
        engine::Log::error("MainScript: stored player car " + std::to_string(stored) +
                           " is not a car; showing car 0");
        stored = 0;
    }
    selectedCar = stored;
    showCar(stored);

    const auto owners = bp.IsOwnerArray();
    for (std::size_t k = 0; k < isOwnerOfCar.size(); ++k) isOwnerOfCar[k] = owners[k];

    StartMenuMusic();
    rects.RecalculateGUIRects();
}

void MainScript::StartMenuMusic() {
    // The music object comes along from an earlier scene after the first visit.
    if (engine::findObject("menumusic")) return;
    engine::GameObject* o = engine::createObject("menumusic");
    MenuMusic* music = o->addComponent<MenuMusic>();
    music->StartMusic();
    engine::world().keepAcrossScenes(o);
}

void MainScript::showCar(int i) {
    bp.playerCar(i);
    LOAD_CAR(i);
}

void MainScript::LOAD_CAR(int i) {
    if (i < 0 || i > kLastCar) return;
    loading = true;

    CarParameters carPar;
    carPar.carID = i;
    carPar.active = false;
    carPar.coliders = false;
    carPar.position = engine::Vec3(0.0f, 10.0f, 0.0f);
    // A new car keeps the orientation of the one it replaces; the first one is turned half
    // round (x 0, y 10, z 0, w 0 normalised).
    carPar.rotation = cr.Car ? cr.Car->transform().localRotation() : engine::quatFromXYZW(0.0f, 10.0f, 0.0f, 0.0f);
    carPar.sound = false;
    carPar.oponent = false;
    cr.LoadCar(carPar);

    // The mirror image below the floor: an upside-down copy that goes away with the car.
    if (cr.Car) {
        engine::GameObject* mirror = engine::world().clone(*cr.Car);
        mirror->transform().setLocalScale(engine::Vec3(1.0f, -1.0f, 1.0f));
        mirror->transform().setPosition(cr.Car->transform().position());
        mirror->transform().setParent(&cr.Car->transform());
        // The shadow lies on the floor, not in the mirror image.
        if (engine::GameObject* shadow = mirror->findChild(ContactShadow::kObjectName)) engine::destroyObject(shadow);
    }

    power = DecodePowerUpgrade(i);
    info.setCar(i, power, i > 0 ? Prizes().prizesLeft(i - 1) : 0);
    // The car it replaces goes from the cache at the frame's end, not at the next scene:
    // looking through the whole line-up keeps one car in memory, not all of them.
    engine::world().letGoOfDropped();
    loading = false;
}

float MainScript::DecodePowerUpgrade(int carID) { return screens::InstalledPowerHP(bp, carID); }

void MainScript::fixedUpdate() {
    if (engine::Input::touchCount() > 0) {
        SwTo.UpdateDeltaValue(engine::Input::touch(0).deltaPosition);
        deltaSwipe = SwTo.GetFilterDelta();
    }
    // With no finger down the view keeps turning at the last rate.
    cameraRotationX += deltaSwipe.x;
    cameraRotationY += deltaSwipe.y;
    if (cameraRotationY > 5.0f)
        cameraRotationY = 5.0f;
    else if (cameraRotationY < -50.0f)
        cameraRotationY = -50.0f;
    if (kamera_GO)
        kamera_GO->transform().setRotation(
            engine::quatFromEulerDegrees(engine::Vec3(cameraRotationY, cameraRotationX, 0.0f)));
}

void MainScript::update() {
    if (!loading) quitDialog.update();
}

void MainScript::PreviousCar() {
    GameSounds::Beep();
    selectedCar = selectedCar - 1 < 0 ? kLastCar : selectedCar - 1;
    loading = true;
    MyGUI::LoadingLabel(skinBtn->custom(17));
    showCar(selectedCar);
}

void MainScript::NextCar() {
    GameSounds::Beep();
    selectedCar = selectedCar + 1 > kLastCar ? 0 : selectedCar + 1;
    loading = true;
    MyGUI::LoadingLabel(skinBtn->custom(17));
    showCar(selectedCar);
}

void MainScript::onGUI() {
    rects.RecalculateGUIRects();
    const float W = screens::ScreenW();
    if (loading) {
        MyGUI::LoadingLabel(skinBtn->custom(17));
        return;
    }
    if (quitDialog.onGUI(skinBtn->custom(kDialogStyle), skinBtn->custom(kDialogHeadingStyle), skinBtn->custom(4)))
        return;
    engine::Style& text = skinBtn->custom(0);
    screens::SetFontSize(text, 0.03f, W);

    // Power bars on a scale of 0.2 W for 500 HP, growing up from the bottom of the black
    // one; the green (base power) over the yellow (upgraded) leaves only the gain yellow.
    engine::Gui::label({0.0f, 0.06f * W, 0.045f * W, 0.27f * W}, "", text);
    const float barBottom = 0.09f * W + 0.2f * W;
    const float hy = 0.2f * W * power * 0.002f;
    const float hg = 0.2f * W * CarPower::CarPowerHP(selectedCar) * 0.002f;
    screens::DrawTexture({0.01f * W, 0.09f * W, 0.02f * W, 0.2f * W}, barBlack);
    screens::DrawTexture({0.01f * W, barBottom - hy, 0.02f * W, hy}, barYellow);
    screens::DrawTexture({0.01f * W, barBottom - hg, 0.02f * W, hg}, barGreen);
    info.drawShowroom(W, isOwnerOfCar[selectedCar]);

    if (isOwnerOfCar[selectedCar] && engine::Gui::button(rects.tuneRect, GUITekst::tune(), text)) {
        GameSounds::Beep();
        // A scene that cannot be loaded (one log line) leaves the showroom usable.
        if (!screens::SceneLoading()) loading = screens::LoadSceneOnce("TUNE");
    }
    const bool racePressed = isOwnerOfCar[selectedCar] && engine::Gui::button(rects.raceRect, GUITekst::race(), text);
    if (isOwnerOfCar[selectedCar]) engine::Gui::markDefault();  // Enter with nothing focused
    if (racePressed) {
        loading = true;
        GameSounds::Beep();
        if (!screens::SceneLoading()) {
            const int r = engine::Random::range(0, 3);
            loading = screens::LoadSceneOnce(r == 0 ? bp.levelCity() : r == 1 ? bp.levelKanal() : bp.levelTunel());
        }
    }
    if (engine::Gui::button(rects.settingsRect, "", skinBtn->custom(2))) {
        GameSounds::Beep();
        if (!screens::SceneLoading()) loading = screens::LoadSceneOnce("SETTINGS");
    }
    // The Left and Right keys are the arrow buttons here, not focus moves.
    engine::Gui::claimKey(engine::Key::Left);
    engine::Gui::claimKey(engine::Key::Right);
    const bool keys = engine::Gui::isRepaint();
    if (engine::Gui::button(rects.leftRect, "", skinBtn->custom(3)) ||
        (keys && engine::Input::keyDown(engine::Key::Left)))
        PreviousCar();
    if (engine::Gui::button(rects.rightRect, "", skinBtn->custom(1)) ||
        (keys && engine::Input::keyDown(engine::Key::Right)))
        NextCar();
    if (!isOwnerOfCar[selectedCar]) screens::DrawTexture(rects.lockedRect, lockedIcon);
    screens::DrawStoreNotice(W, screens::ScreenH());
}
