#include "screens/screen_scripts.h"

#include "engine/scene/script.h"

void registerScreenScripts() {}
