/*
 * Ties the script names "MyPlayer", "Oponent" and "rotationCube" to factories that make a new
 * object per call; the first two also pass a preload function.
 */
#include "race/race_scripts.h"

#include <memory>

#include "engine/scene/script.h"
#include "race/my_player.h"
#include "race/oponent.h"
#include "race/rotation_cube.h"

void registerRaceScripts() {
    engine::ScriptRegistry::add("MyPlayer", [] { return std::make_unique<MyPlayer>(); }, MyPlayer::preload);
    engine::ScriptRegistry::add("Oponent", [] { return std::make_unique<Oponent>(); }, Oponent::preload);
    engine::ScriptRegistry::add("rotationCube", [] { return std::make_unique<rotationCube>(); });
}
