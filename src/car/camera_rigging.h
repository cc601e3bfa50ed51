#pragma once
// The race camera behind the player's car: 2 units up, 5 behind, pulled further back while
// the car accelerates hard and trembling slightly with speed. Only the camera's position
// is moved; its orientation stays as the scene sets it.
namespace engine {
class GameObject;
}

class cameraRigging {
public:
    // Finds "PLAYER_KAMERA"; logs an error when the scene has none.
    void InitializeCamera();
    void FollowObject(engine::GameObject* objektKojiSePrati);
    // Once per fixed step with the car's speed (km/h) and last acceleration (km/h per step).
    void refreshKameraTransform(float speedKMH, float akceleracija);

private:
    friend struct CameraRiggingTestAccess;
    engine::GameObject* kamera = nullptr;
    engine::GameObject* promatraniObjekt = nullptr;
    float akceleracijaDumper = 0.0f;  // pull-back along z
};
