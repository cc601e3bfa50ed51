// A scene document given as text: parsed and checked here, built when the load is swapped in.
// Scene files reach this through loadScene; the scene fuzzer calls it with arbitrary bytes.
#include <algorithm>

#include "engine/core/log.h"
#include "engine/scene/scene_doc.h"

namespace engine {

bool World::loadSceneText(const std::string& name, std::string_view text, int framesLeft) {
    auto doc = std::make_shared<SceneDoc>();
    doc->name = name;
    doc->doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (doc->doc.is_discarded() || !doc->doc.is_object() ||
        (doc->doc.contains("objects") && !doc->doc["objects"].is_array())) {
        Log::error("Scene '" + name + "' is damaged: not a scene file");
        return false;
    }
    pending_ = Pending{name, std::max(0, framesLeft), std::move(doc), framesLeft > 0};
    preview_.reset();
    holdSwap_ = false;
    if (framesLeft <= 0 && onLoadNow) onLoadNow();
    return true;
}

}  // namespace engine
