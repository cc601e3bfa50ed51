#pragma once
// Internal to scene/: a parsed scene file, checked when its load is requested.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/scene/world.h"

namespace engine {

struct World::SceneDoc {
    std::string name;
    nlohmann::json doc;
};

}  // namespace engine
