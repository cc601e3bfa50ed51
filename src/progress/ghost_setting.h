#pragma once
// The settings menu's GHOST switch: race against a see-through copy of your best run of
// the car on the track. Stored as 1 or 0 under its own key; off until turned on.
#include "engine/prefs/pref_store.h"

class GhostSetting {
public:
    static constexpr const char* kKey = "GHOST";
    static bool Get() { return engine::Prefs::getInt(kKey, 0) == 1; }
    static void Set(bool on) { engine::Prefs::setInt(kKey, on ? 1 : 0); }
};
