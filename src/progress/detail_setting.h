#pragma once
// The settings menu's DETAIL switch: AUTO (the game picks the level the machine keeps up
// with, in the showroom and during a race's countdown), HIGH (the full look) or LOW (the
// mirror view, the smoke and the far scenery cheaper). Stored under its own key as 0, 1 or 2;
// AUTO's last choice is kept under another, so the next start begins from it.
#include "engine/prefs/pref_store.h"

class DetailSetting {
public:
    enum Mode { AUTO = 0, HIGH = 1, LOW = 2 };
    static constexpr const char* kKey = "DETAIL";
    static constexpr const char* kAutoChoiceKey = "DETAIL_AUTO_CHOICE";
    static Mode Get() {
        const int v = engine::Prefs::getInt(kKey, AUTO);
        return v == HIGH ? HIGH : v == LOW ? LOW : AUTO;
    }
    static void Set(Mode m) { engine::Prefs::setInt(kKey, m); }
    static Mode Next(Mode m) { return m == AUTO ? HIGH : m == HIGH ? LOW : AUTO; }
    // AUTO's step: 0 high, 1 low, 2 low with a scaled 3-D view (engine::AutoDetail).
    static int GetAutoChoice() {
        const int v = engine::Prefs::getInt(kAutoChoiceKey, 0);
        return v >= 0 && v <= 2 ? v : 0;
    }
    static void SetAutoChoice(int step) { engine::Prefs::setInt(kAutoChoiceKey, step >= 0 && step <= 2 ? step : 0); }
};
