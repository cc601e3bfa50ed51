#pragma once
// Registers every scene script of the game under the name that scene files use.
void registerGameScripts();
