// The garage's scene start, view turning, back key, panel dispatch, category menu and the
// controls every panel shares, installing included.
#include "screens/tune_script.h"

#include <algorithm>

#include "car/car_parameters.h"
#include "car/game_sounds.h"
#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/scene/world.h"
#include "progress/prizes.h"
#include "texts/car_info_texts.h"
#include "texts/guide_texts.h"
#include "texts/gui_tekst.h"
#include "gui/my_gui.h"
#include "screens/screen_common.h"

// Appends to slikeArray, so it must run once per object: a second call would leave ten pictures,
// and nextPart() wraps at that count.
void TuneScript::LoadResources() {
    engine = screens::LoadTexture("gui/engine/engine");
    lockedIcon = screens::LoadTexture("gui/locked/locked");
    installedTexture = screens::LoadTexture("TUNE/PNG2/checkedicon");
    skin = screens::LoadSkin("TUNE/PNG/skin");
    b_skn = screens::LoadSkin("TUNE/PNG/colors/color_skn");
    // In the order of the catalogue's performance parts: picture i shows part i.
    for (const char* path : {"gui/parts/intercooler", "gui/parts/camshaft", "gui/parts/shocks",
                             "gui/parts/turbo", "gui/parts/tyres"})
        slikeArray.push_back(screens::LoadTexture(path));
}

void TuneScript::start() {
    LoadResources();
    // A snapshot: IsUnlocked() searches this list, so an item unlocked later counts only when the
    // scene starts again.
    unlockedItems = bp.getListOfUnlockedItems();
    kameraGO = engine::findObject("CameraBox");
    if (!kameraGO) engine::Log::error("TuneScript: the scene has no CameraBox; the view cannot be turned");
    engine::Application::setTargetFrameRate(bp.tragetFramerateON() ? 30 : -1);
    // Starting values only; onGUI() overwrites both with the real size before any panel is laid
    // out.
    screenWidth = 1280.0f;
    screenHeight = 720.0f;
    LoadCar();
    if (bp.playerCar() == 10) selectedGui = selection::notavailable;
}

// Places the player's car as a showpiece at the origin, turned 50 degrees, with sound and
// colliders off. It also sets selectedCarID, which the panels use to list and install items, so it
// has to run before one opens.
void TuneScript::LoadCar() {
    selectedCarID = bp.playerCar();
    CarParameters carPar;
    carPar.carID = selectedCarID;
    carPar.active = false;
    carPar.coliders = false;
    carPar.fixLeftRight = false;
    carPar.sound = false;
    carPar.oponent = false;
    carPar.position = engine::Vec3(0.0f);
    carPar.rotation = engine::quatFromEulerDegrees(engine::Vec3(0.0f, 50.0f, 0.0f));
    autoCR.LoadCar(carPar);
}

void TuneScript::fixedUpdate() {
    if (engine::Input::touchCount() > 0) {
        SwTo.UpdateDeltaValue(engine::Input::touch(0).deltaPosition);
        deltaSwipe = SwTo.GetFilterDelta();
    }
    // The angles are summed as plain numbers and the rotation is rebuilt from them, which lets the
    // pitch be limited and keeps roll at zero.
    cameraRotationX += deltaSwipe.x;
    cameraRotationY += deltaSwipe.y;
    // The limit is stored, not just applied to the view: a pitch of 12 plus a swipe of 3 becomes
    // 13, so a swipe of -1 then gives 12 at once.
    if (cameraRotationY < -11.0f)
        cameraRotationY = -11.0f;
    else if (cameraRotationY > 13.0f)
        cameraRotationY = 13.0f;
    if (kameraGO)
        kameraGO->transform().setRotation(
            engine::quatFromEulerDegrees(engine::Vec3(cameraRotationY, cameraRotationX, 0.0f)));

    if (engine::Input::backKeyDownFixed()) {
        GameSounds::Beep();
        // The notice for car 10 is not the menu: the back key leads from it to the menu.
        if (selectedGui != selection::meni) {
            selectedGui = selection::meni;
            // Drops a look that was only previewed, so the menu shows the car as recorded.
            autoCR.ResetVisualStyle(false);
        } else {
            screens::LoadSceneOnce("SHOWROOM");
        }
    }
}

void TuneScript::onGUI() {
    screenWidth = screens::ScreenW();
    screenHeight = screens::ScreenH();
    // Returns before any button is made, so no tap can open a panel or take an item while the
    // scene changes.
    if (screens::SceneLoading()) {
        MyGUI::LoadingLabel(skin->custom(9));
        return;
    }
    // A panel may change selectedGui while it draws; the case is already chosen by then, so the
    // new panel first appears on the next pass.
    switch (selectedGui) {
        case selection::parts: PerformancePartsGUI(); break;
        case selection::engine: EngineGUI(); break;
        case selection::spoiler: SpoilerGUI(); break;
        case selection::color: PaintGUI(); break;
        case selection::decals: DecalGUI(); break;
        case selection::meni: MeniGUI(); break;
        case selection::notavailable: NotAivailableGUI(); break;
        case selection::none: break;
    }
}

void TuneScript::MeniGUI() {
    const float W = screenWidth;
    engine::Style& style = skin->custom(0);
    // The style is held by reference, so this size also reaches TAKE and the showroom button,
    // which use style 0 without setting a size.
    screens::SetFontSize(style, 0.025f, W);
    const float w = 0.142f * W;
    const float h = 0.077f * W;
    const float g = 0.0156f * W;
    // Left edge of the middle button; the others sit whole steps of w + g to either side. At W =
    // 1280 the row runs from about 146 to 1134, equal margins on both sides.
    const float b = W * 0.5f - w * 0.5f;
    if (engine::Gui::button({b - 2.0f * g - 2.0f * w, 0.0f, w, h}, GUITekst::decals(), style)) {
        GameSounds::Beep();
        StartDecalGUI();
    }
    if (engine::Gui::button({b - g - w, 0.0f, w, h}, GUITekst::paint(), style)) {
        GameSounds::Beep();
        StartPaintGUI();
    }
    if (engine::Gui::button({b, 0.0f, w, h}, GUITekst::parts(), style)) {
        GameSounds::Beep();
        StartPartsGUI();
    }
    if (engine::Gui::button({b + g + w, 0.0f, w, h}, GUITekst::spoiler(), style)) {
        GameSounds::Beep();
        StartSpoilerGUI();
    }
    if (engine::Gui::button({b + 2.0f * g + 2.0f * w, 0.0f, w, h}, GUITekst::engine(), style)) {
        GameSounds::Beep();
        StartEngineGUI();
    }
    ShowromButton();
}

bool TuneScript::IsUnlocked(const GameItem& gi) const {
    return std::any_of(unlockedItems.begin(), unlockedItems.end(),
                       [&](const GameItem& u) { return u.itemID == gi.itemID; });
}

// Works on currentItem alone, so a panel steps to its new item first and calls this afterwards.
void TuneScript::CommonGUI() {
    const float W = screenWidth;
    const float H = screenHeight;
    const float s = 0.1f * W;
    // Centred across, with its lower edge at mid-height: at 1280 x 720 it covers x 576 to 704 and
    // y 232 to 360. ShowGain() computes the same square to keep its text clear, so change both
    // together.
    const engine::Rect icon{W * 0.5f - s * 0.5f, H * 0.5f - s, s, s};

    if (IsUnlocked(currentItem)) {
        // Read afresh on every pass, so the mark follows the store right after a TAKE.
        const bool isInstalled = bp.isInstalledInCar(selectedCarID, currentItem.itemID);
        if (!isInstalled) {
            const float bw = 0.156f * W;
            const float bh = 0.0781f * W;
            if (engine::Gui::button({W * 0.5f - bw * 0.5f, H - bh, bw, bh}, GUITekst::take(), skin->custom(0))) {
                GameSounds::Beep();
                // The store gets the item first, then the car's look is set with true, where
                // previews pass false. A "parts" item matches no branch below, since it has no
                // look to set.
                bp.installAPartInCar(selectedCarID, currentItem);
                if (currentItem.type == "decal")
                    autoCR.setDecal(currentItem.decal_ID, true);
                else if (currentItem.type == "color")
                    autoCR.setColor(currentItem.color, true);
                else if (currentItem.type == "spoiler")
                    autoCR.setSpoiler(currentItem.spoiler_ID, true);
                else if (currentItem.type == "engine")
                    autoCR.setBlower(true, true);
            }
        } else {
            screens::DrawTexture(icon, installedTexture);
        }
    } else {
        // A locked item can be previewed but not taken; it says what unlocks it.
        screens::DrawTexture(icon, lockedIcon);
        // Repaints come often, so the prize lookup and the hint texts are made only when another
        // locked item comes into view.
        if (currentItem.itemID != lockedItemID_) {
            lockedItemID_ = currentItem.itemID;
            Prizes prizes;
            info.setLocked(GuideTekst::get(prizes.canStillWin(currentItem) ? GuideTekst::WinToUnlock
                                                                           : GuideTekst::FirstPrizeOnly),
                           GuideTekst::prizesLeft(prizes.prizesLeft(selectedCarID), CarInfoTekst::carName(selectedCarID)));
        }
        info.drawLocked(W, H);
    }
    BackButton();
}

// Only reports the press; the caller beeps and steps, because the parts panel steps differently
// from the others.
bool TuneScript::LeftButton() {
    const float W = screenWidth;
    return engine::Gui::button({0.0078f * W, screenHeight * 0.5f - 0.1f * W, 0.1171f * W, 0.2f * W}, "",
                               skin->custom(4));
}

bool TuneScript::RightButton() {
    const float W = screenWidth;
    return engine::Gui::button({W - 0.1171f * W - 0.0078f * W, screenHeight * 0.5f - 0.1f * W, 0.1171f * W, 0.2f * W},
                               "", skin->custom(5));
}

// Draws the button and reports the press without acting on it, so EngineGUI() can use it with a
// reset of its own.
bool TuneScript::BackButonGUI() {
    const float W = screenWidth;
    engine::Style& style = skin->custom(0);
    screens::SetFontSize(style, 0.025f, W);
    return engine::Gui::button({0.0f, screenHeight - 0.078f * W, 0.156f * W, 0.078f * W}, GUITekst::back(), style);
}

void TuneScript::BackButton() {
    if (!BackButonGUI()) return;
    GameSounds::Beep();
    selectedGui = selection::meni;
    autoCR.ResetVisualStyle(false);
}

// Fills the same rectangle as BackButonGUI() but leaves the scene. Only the menu and the car 10
// notice call it, and neither draws the other button.
void TuneScript::ShowromButton() {
    const float W = screenWidth;
    if (engine::Gui::button({0.0f, screenHeight - 0.078f * W, 0.156f * W, 0.078f * W}, GUITekst::back(),
                            skin->custom(0))) {
        GameSounds::Beep();
        screens::LoadSceneOnce("SHOWROOM");
    }
}

int TuneScript::GetIndex(const std::vector<GameItem>& lgi, const GameItem& gi) {
    for (std::size_t k = 0; k < lgi.size(); ++k)
        if (lgi[k].itemID == gi.itemID) return static_cast<int>(k);
    // Also the index of a first-place match, and no valid index for an empty list, so callers that
    // must tell these apart check for the item beforehand.
    return 0;
}
