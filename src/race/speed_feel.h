#pragma once
// The feel of speed in a race: the chase camera's view widens as the car gets faster, and
// above about 150 km/h thin streaks of light rush past along both sides of the road. Both
// are cosmetic (nothing of the race reads them) and both stay off with LESS MOTION.
#include <memory>
#include <vector>

#include "engine/scene/transform.h"

namespace engine {
class Camera;
class GameObject;
class Material;
class Mesh;
}  // namespace engine

class SpeedFeel {
public:
    static constexpr float kStreaksFromKMH = 150.0f;
    static constexpr int kStreaks = 36;

    // Field of view (degrees) at a speed: the scene's own up to 80 km/h, up to 10 degrees
    // wider at 250 km/h and beyond; always the scene's own with reduced motion.
    static float fieldOfView(float baseDegrees, float speedKMH, bool reducedMotion);
    // How strongly the streaks show, 0 below kStreaksFromKMH to 1 at 210 km/h.
    static float streakStrength(float speedKMH, bool reducedMotion);

    // Takes the chase camera's field of view as the base and makes the streak object.
    void start(engine::GameObject* chaseCamera);
    // Once a frame while the race runs: the car's speed and position, the frame's seconds.
    void update(float speedKMH, engine::Vec3 carPosition, float dt);

    engine::GameObject* streaks() const { return streakObject_; }

private:
    void placeStreak(int i, float fromZ);
    void rebuildMesh(float length, float strength);

    engine::Camera* camera_ = nullptr;
    float baseFov_ = 60.0f, fov_ = 60.0f;
    bool reduced_ = false;
    engine::GameObject* streakObject_ = nullptr;
    std::shared_ptr<engine::Mesh> mesh_;
    std::shared_ptr<engine::Material> material_;
    std::vector<engine::Vec3> heads_;  // world position of each streak's front end
    unsigned seed_ = 1;
};
