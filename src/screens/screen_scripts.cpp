/*
 * Ties each screen script's name to a factory, so the engine can create the script from the name
 * alone. registerScreenScripts() does it through one template, add(), and also names the
 * leaderboard scene.
 */
#include "screens/screen_scripts.h"

#include <memory>

#include "engine/platform/platform.h"
#include "engine/scene/script.h"
#include "screens/game_over.h"
#include "screens/ldrbrd.h"
#include "screens/main_script.h"
#include "screens/online_board_screen.h"
#include "screens/online_name_screen.h"
#include "screens/online_rivals_screen.h"
#include "screens/pos_scr.h"
#include "screens/records_screen.h"
#include "screens/requirement_gui.h"
#include "screens/tune_script.h"
#include "screens/win_scr.h"

namespace {
// The factory makes a new T on each call and hands over ownership. T must be default-constructible
// and convertible to a script pointer.
template <class T>
void add(const char* name, engine::ScriptRegistry::Preload preload = {}) {
    engine::ScriptRegistry::add(name, [] { return std::make_unique<T>(); }, std::move(preload));
}
}  // namespace

void registerScreenScripts() {
    add<MainScript>("MainScript");
    add<TuneScript>("TuneScript");
    // The one script here registered with a preload; the others pass an empty one.
    add<win_scr>("win_scr", win_scr::preload);
    add<POS_SCR>("POS_SCR");
    add<RequirementGUI>("RequirementGUI");
    add<GameOver>("GameOver");
    add<ldrbrd>("ldrbrd");
    add<RecordsScreen>("RecordsScreen");
    add<OnlineNameScreen>("OnlineNameScreen");
    add<OnlineBoardScreen>("OnlineBoardScreen");
    add<OnlineRivalsScreen>("OnlineRivalsScreen");
    // On the desktop the platform's leaderboard display is the game's own rival ladder.
    engine::Application::setLeaderboardScene("LADDER");
}
