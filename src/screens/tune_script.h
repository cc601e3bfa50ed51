#pragma once
// The tuning garage, scene "TUNE": the player's car, a swipe to turn the view, a menu of five
// item categories, and one panel per category in which the items of the car are stepped
// through and previewed on the car without being recorded. The item under view shows a
// padlock (locked), a check mark (installed) or TAKE (unlocked, not installed); TAKE installs
// it and makes it part of the car's recorded look (the engine panel's engine too, with its
// supercharger). BACK and the back key return to the menu
// and show the recorded look again. Car 10 cannot be tuned: it gets a notice and the way back.
//
// Navigation, the shared controls and installing are in tune_script.cpp; the item panels in
// tune_script_panels.cpp.
#include <memory>
#include <vector>

#include "car/whole_car.h"
#include "engine/gui/gui.h"
#include "engine/scene/script.h"
#include "progress/database.h"
#include "screens/car_info_panel.h"
#include "progress/game_item.h"
#include "progress/items.h"
#include "gui/swipe_touch.h"

namespace engine {
class GameObject;
class Texture;
}  // namespace engine

class TuneScript : public engine::Script {
public:
    enum class selection { parts, engine, spoiler, color, decals, meni, notavailable, none };

    engine::Vec2 deltaSwipe{0.0f};
    std::vector<GameItem> availableItems;  // the open panel's items, catalogue order
    std::vector<GameItem> unlockedItems;   // every unlocked item, read at scene start
    int currentItemInt = 0;
    GameItem currentItem;
    Items items;
    std::shared_ptr<engine::Texture> lockedIcon;
    std::shared_ptr<engine::Texture> engine;  // the engine picture
    Database bp;
    std::shared_ptr<engine::Skin> skin;
    std::shared_ptr<engine::Skin> b_skn;  // colour swatches
    int selectedCarID = 0;
    float screenWidth = 1280.0f;
    float screenHeight = 720.0f;
    float cameraRotationX = 0.0f;  // yaw, degrees
    float cameraRotationY = 0.0f;  // pitch, degrees, kept within -11..13
    engine::GameObject* kameraGO = nullptr;
    WholeCar autoCR;
    SwipeTouch SwTo;
    std::vector<std::shared_ptr<engine::Texture>> slikeArray;  // the five part pictures
    selection selectedGui = selection::meni;
    std::shared_ptr<engine::Texture> installedTexture;  // check mark

    void start() override;
    void fixedUpdate() override;
    void onGUI() override;

    void LoadResources();
    void LoadCar();
    void MeniGUI();

    // Shared controls of the panels.
    bool LeftButton();
    bool RightButton();
    void CommonGUI();
    bool BackButonGUI();
    void BackButton();
    void ShowromButton();
    // Index in lgi of the first item with gi's itemID; 0 when there is none.
    static int GetIndex(const std::vector<GameItem>& lgi, const GameItem& gi);

    // Panels (tune_script_panels.cpp).
    void StartDecalGUI();
    void StartPaintGUI();
    void StartPartsGUI();
    void StartSpoilerGUI();
    void StartEngineGUI();
    void DecalGUI();
    void PaintGUI();
    void PerformancePartsGUI();
    void SpoilerGUI();
    void EngineGUI();
    void NotAivailableGUI();
    void nextPart(bool sledeci);

private:
    // Shared start of a panel: the car's items, of `type` only unless it is empty.
    void StartPanel(selection panel, const char* type);
    // Steps through availableItems with the arrows; true when the item under view changed.
    bool StepWithArrows();
    bool IsUnlocked(const GameItem& gi) const;
    // What `item` adds, under its picture; the texts are remade only when the item or its
    // fitted state changes.
    void ShowGain(const GameItem& item, const engine::Rect& picture);
    screens::CarInfoPanel info;
    std::string infoItemID;
    std::string lockedItemID_;  // the locked item whose hint `info` holds
    int infoInstalled = -1;
};
