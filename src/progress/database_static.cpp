/*
 * Keeps each switch as one integer preference: setters write 1 or 0, and getters compare with 1.
 * The second argument of getInt is what a player gets before the switch is first stored.
 */
#include "progress/database_static.h"

#include "engine/prefs/pref_store.h"

using engine::Prefs;

bool DatabaseStatic::GetMenuMusic() { return Prefs::getInt(MENU_MUSIC, 0) == 1; }
bool DatabaseStatic::GetEngineSound() { return Prefs::getInt(ENGINE_SOUND, 1) == 1; }
bool DatabaseStatic::GetBeepSound() { return Prefs::getInt(BEEP_SOUND, 1) == 1; }
bool DatabaseStatic::GetGaugeKMH() { return Prefs::getInt(GAUGE_KMH, 1) == 1; }

void DatabaseStatic::SetMenuMusic(bool OnOff) { Prefs::setInt(MENU_MUSIC, OnOff ? 1 : 0); }
void DatabaseStatic::SetEngineSound(bool OnOff) { Prefs::setInt(ENGINE_SOUND, OnOff ? 1 : 0); }
void DatabaseStatic::SetBeepSound(bool OnOff) { Prefs::setInt(BEEP_SOUND, OnOff ? 1 : 0); }
void DatabaseStatic::SetGaugeKMH(bool OnOff) { Prefs::setInt(GAUGE_KMH, OnOff ? 1 : 0); }

int DatabaseStatic::GetRacesWon() { return Prefs::getInt(RACES_WON, 0); }

void DatabaseStatic::SetRacesWon(int count) {
    // Zero passes the test, so the count can be set back to the start.
    if (count >= 0) Prefs::setInt(RACES_WON, count);
}
