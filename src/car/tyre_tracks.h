#pragma once
// Rubber marks behind one rear wheel while the tyres squeal. Each squealing step adds one
// flat quad ("Mark" object) from the wheel's previous place to its current one, so a squeal
// lays a continuous strip; the marks belong to the scene and are never removed.
#include <array>
#include <memory>
#include <string>

#include "engine/scene/transform.h"

namespace engine {
class Material;
}

class TyreTracks {
public:
    TyreTracks();

    // Loads the mark material; until then TyreTracksRefresh does nothing.
    void Initialize();
    // One fixed step of this wheel: with `onoff` lays a quad, without it ends the strip.
    void TyreTracksRefresh(engine::Vec3 wheelposition, bool onoff);

private:
    friend struct TyreTracksTestAccess;
    std::string texturepath;
    int skidding = 0;           // 1 while a strip is in progress
    float markwidth = 0.2f;     // half the mark's width
    std::array<engine::Vec3, 4> lastpos{};  // 0, 1: trailing left and right corners
    std::shared_ptr<engine::Material> trackteksture;
    bool initialized = false;
};
