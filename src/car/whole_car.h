#pragma once
// One car in a scene: its model objects (wheels, lights, flame, tyre smoke) and the
// drivetrain state that moves it. The owner calls UpdateCarTransform once per fixed step
// and otherwise flips gasON and breaksON and asks for gear changes. The car moves only
// along world z. Building and restyling the car are in whole_car_assembly.cpp.
#include <array>
#include <string>

#include "car/air_resistance.h"
#include "car/car_engine.h"
#include "car/car_parameters.h"
#include "car/car_sound.h"
#include "car/tyre_tracks.h"
#include "progress/color.h"
#include "progress/database.h"

namespace engine {
class GameObject;
}

class WholeCar {
public:
    WholeCar();

    // --- runtime ---
    // One fixed step: engine speed, speed, wheels, flame, movement, shift delay, tyre
    // marks and smoke, sound. Does nothing while paused.
    void UpdateCarTransform();
    void shiftUP();    // up to 7th; closes the throttle for the shift delay
    void shiftDOWN();  // down to neutral
    int getGear() const { return gear; }
    void setGear(int gear);  // 0..6, other values ignored
    void PauseGame(bool on);
    void releaseFMOD();

    // --- the race's rules for the car ---
    // Back on the line after a false start: neutral, throttle and brakes off, at z = 0 (the
    // speed it still has is kept, so a car restarted while rolling rolls on).
    void putBackOnLine();
    // Throttle closed and brakes on: after the finish, and after a false start.
    void brakeToStop();
    // Where the car stands along z: its model's, or for a car with no model the sum of its
    // steps in the same single precision.
    float z() const;

    // --- assembly and looks ---
    // Builds (or rebuilds) the car; decodes the player's installed parts into `carPar`
    // and clears its sound flag when engine sound is off.
    void LoadCar(CarParameters& carPar);
    // The drivetrain alone, built from the record as it stands (no model, sound, marks or
    // store): for running a race again off screen. Bit for bit the race of a built car.
    void buildWithoutModel(const CarParameters& carPar);
    void setColor(Color boja, bool permanent);
    void setDecal(int decalID, bool permanent);
    void setSpoiler(int spoilerID, bool permanent);
    void setBlower(bool blowerOnOff, bool permanent);
    // Re-applies the stored style (undoes previews).
    void ResetVisualStyle(bool permanent);
    // Destroys the model with its children; laid tyre marks stay.
    void destroyCar();

    bool gasON = false;
    bool breaksON = false;
    float RPM = 0.0f;
    float RPMFast = 0.0f;        // wheel-derived engine speed, opponent's car only
    float speedTransform = 0.0f; // distance moved along z in the last step
    float speedKMH = 0.0f;
    float acceleration = 0.0f;   // km/h per step
    engine::GameObject* Car = nullptr;
    bool clutchON = false;
    float EngineRPMWheel = 0.0f;
    int carID = 0;
    int currentDecal = 0;
    int currentSpoiler = 0;
    Color currentColor;

private:
    friend struct WholeCarTestAccess;

    void RotateWheels(float speed);
    void FlameControl(float rpm);
    void FlameSetActive(bool onOff);
    void ShiftDelay();
    bool SmokeSquilingTyreTracksCondition() const;
    void SmokeTracks(bool onoff);
    CarParameters& DecodeInstalledParts(int carID, CarParameters& carPar2);
    void takeParameters(const CarParameters& p);  // the figures and looks a car is built with
    void setCarLights(bool onOff);
    void EnableLightProbes();
    void forgetModelObjects();
    void changeGear(int to);

    std::string tyreSmokePath;
    bool hasturbo = true;
    int timer = 0;
    CarEngine ce;
    CarSound fmz;
    AirResistance airRes;
    TyreTracks trackLeft;
    TyreTracks trackRight;
    Database bp;
    bool blower = false;
    bool sound = false;
    bool isshifting = false;
    int gear = 0;
    engine::GameObject* fl = nullptr;
    engine::GameObject* fr = nullptr;
    engine::GameObject* rl = nullptr;
    engine::GameObject* rr = nullptr;
    engine::GameObject* flame = nullptr;
    bool isOponent = false;
    float power = 0.0f;
    engine::GameObject* tailLight = nullptr;
    engine::GameObject* headlight = nullptr;
    engine::GameObject* tyreSmoke0 = nullptr;
    engine::GameObject* tyreSmoke1 = nullptr;
    bool pause = false;
    float modelessZ = 0.0f;  // z of a car with no model

    // Wheel spin (fl, fr, rl, rr): each wheel's rotation when the spin began, the rotation
    // last given to it, and half the angle turned since, within one quaternion period.
    std::array<engine::Quat, 4> wheelStart{};
    std::array<engine::Quat, 4> wheelSpun{};
    float wheelHalfTurn = 0.0f;
    bool wheelsSpun = false;  // wheelSpun holds what the last step set
    // False once a track's strip is closed and no mark has been laid since.
    bool trackLeftOpen = true;
    bool trackRightOpen = true;
};
