#include "race/race_scripts.h"

#include "engine/scene/script.h"

void registerRaceScripts() {}
