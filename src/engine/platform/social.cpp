// The desktop's social service: with no platform leaderboard to open, the game's own
// leaderboard scene is shown instead.
#include "engine/platform/platform.h"
#include "engine/scene/world.h"

namespace engine {

namespace {
std::string& sceneName() {
    static std::string name = "LADDER";
    return name;
}
}  // namespace

void Application::setLeaderboardScene(std::string name) { sceneName() = std::move(name); }

const std::string& Application::leaderboardScene() { return sceneName(); }

bool showLeaderboardScene() {
    const std::string& name = sceneName();
    if (name.empty() || !hasWorld()) return false;
    return world().loadScene(name);
}

}  // namespace engine
