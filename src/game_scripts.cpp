/*
 * Race scripts are registered first, then those of the screens.
 */
#include "game_scripts.h"

#include "race/race_scripts.h"
#include "screens/screen_scripts.h"

void registerGameScripts() {
    registerRaceScripts();
    registerScreenScripts();
}
