#pragma once
// Registers the scripts of every screen outside the race.
void registerScreenScripts();
