#pragma once
// Surface description shared by the renderers. Materials loaded from files are shared;
// objects created from a model get their own copies so painting one car paints only it.
#include <memory>
#include <string>

#include "engine/scene/transform.h"

namespace engine {

class Texture;

class Material {
public:
    enum class Blend { Opaque, Alpha, Additive };
    std::string name;
    Vec4 color{1.0f};                  // multiplies the texture
    std::shared_ptr<Texture> texture;  // may be empty
    Blend blend = Blend::Opaque;
    float glossiness = 0.3f;           // specular strength 0..1
    float reflectivity = 0.0f;         // 0..1: how much of a mirrored scene shows (glossy floors)
    bool unlit = false;                // emissive: lights, flames, sky objects
    bool doubleSided = false;
    Vec2 tiling{1.0f};
};

}  // namespace engine
