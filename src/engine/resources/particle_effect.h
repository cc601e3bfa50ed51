#pragma once
// Particle effect description (tyre smoke, exhaust flame): what an emitter spawns.
#include <memory>
#include <string>

#include "engine/scene/transform.h"

namespace engine {

class Texture;

class ParticleEffect {
public:
    std::string path;
    float rate = 30.0f;          // particles per second while emitting
    float lifetime = 1.5f;       // seconds
    float startSize = 0.4f;
    float endSize = 2.0f;
    float speed = 0.6f;          // initial speed, scene units per second
    float spread = 0.5f;         // random velocity added on each axis
    Vec3 gravity{0.0f, 0.4f, 0.0f};
    Vec4 startColor{0.9f, 0.9f, 0.9f, 0.6f};
    Vec4 endColor{0.8f, 0.8f, 0.8f, 0.0f};
    bool additive = false;
    int maxParticles = 200;
    std::shared_ptr<Texture> texture;
};

}  // namespace engine
