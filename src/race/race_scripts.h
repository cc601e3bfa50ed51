#pragma once
// Registers the race scene scripts (race controller, opponent driver, spinner).
void registerRaceScripts();
