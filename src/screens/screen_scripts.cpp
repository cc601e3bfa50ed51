#include "screens/screen_scripts.h"

#include <memory>

#include "engine/platform/platform.h"
#include "engine/scene/script.h"
#include "screens/game_over.h"
#include "screens/ldrbrd.h"
#include "screens/requirement_gui.h"

namespace {
template <class T>
void add(const char* name) {
    engine::ScriptRegistry::add(name, [] { return std::make_unique<T>(); });
}
}  // namespace

void registerScreenScripts() {
    add<RequirementGUI>("RequirementGUI");
    add<GameOver>("GameOver");
    add<ldrbrd>("ldrbrd");
    // On the desktop the platform's leaderboard display is the game's own rival ladder.
    engine::Application::setLeaderboardScene("LADDER");
}
