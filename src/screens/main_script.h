#pragma once
// The showroom, scene "SHOWROOM": the hub of the game. One of the 11 cars is on show; the
// arrows browse to the previous or next car (each change is stored at once as the player's
// car), a swipe turns the view around it, two bars show its base and upgraded power. For an
// owned car the garage and a race on a random track are offered; a car not owned shows a
// padlock. The settings are always one button away. The showroom also creates the menu
// music on its first visit, on an object that outlives every scene.
#include <array>
#include <memory>

#include "car/whole_car.h"
#include "engine/gui/gui.h"
#include "engine/scene/script.h"
#include "progress/database.h"
#include "screens/car_info_panel.h"
#include "gui/gl_skr_gui_rects.h"
#include "screens/quit_game_dialog.h"
#include "gui/resource_path.h"
#include "gui/swipe_touch.h"

namespace engine {
class GameObject;
class Texture;
}  // namespace engine

class MainScript : public engine::Script {
public:
    static constexpr int kLastCar = 10;
    static constexpr int kTargetFrameRate = 35;

    std::array<bool, 11> isOwnerOfCar{};
    Database bp;
    std::shared_ptr<engine::Skin> skinBtn;
    engine::GameObject* kamera_GO = nullptr;
    std::shared_ptr<engine::Texture> barGreen, barYellow, barBlack;
    int selectedCar = 0;
    float cameraRotationX = 120.0f;  // yaw, degrees
    float cameraRotationY = -10.0f;  // pitch, degrees, kept within -50..5
    engine::Vec2 deltaSwipe{0.0f};   // (yaw, pitch) added on every fixed step
    std::shared_ptr<engine::Texture> lockedIcon;
    ResourcePath rp;
    WholeCar cr;
    float power = 0.0f;  // upgraded power of the car on show, HP
    bool loading = false;
    SwipeTouch SwTo;
    GlSkrGUIRects rects;

    void start() override;
    void fixedUpdate() override;
    void update() override;
    void onGUI() override;

    void LoadResources();
    // Stores i as the player's car, then shows it.
    void showCar(int i);
    // Builds car i on the showroom floor with its mirror image; ignores i outside 0..10.
    void LOAD_CAR(int i);
    // The car's power with its installed engine and performance parts, HP.
    float DecodePowerUpgrade(int carID);

    // The desktop's "QUIT GAME?" dialog, opened by the back key.
    QuitGameDialog quitDialog;

private:
    void StartMenuMusic();
    void PreviousCar();
    void NextCar();
    screens::CarInfoPanel info;  // name, power and unlock hint of the car on show
};
