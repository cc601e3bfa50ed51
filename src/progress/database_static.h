#pragma once
// The player's settings and the count of races won, over the preference store. Nothing is
// kept in memory. A switch reads as on only when the stored value is exactly 1.
#include <string>

class DatabaseStatic {
public:
    static inline const std::string MENU_MUSIC = "MENU_MUSIC";      // default off
    static inline const std::string ENGINE_SOUND = "ENGINE_SOUND";  // default on
    static inline const std::string BEEP_SOUND = "BEEP_SOUND";      // default on
    static inline const std::string GAUGE_KMH = "GAUGE_KMH";        // default on (km/h)
    static inline const std::string RACES_WON = "RACES_WON";        // default 0

    static bool GetMenuMusic();
    static bool GetEngineSound();
    static bool GetBeepSound();
    static bool GetGaugeKMH();
    static void SetMenuMusic(bool OnOff);
    static void SetEngineSound(bool OnOff);
    static void SetBeepSound(bool OnOff);
    static void SetGaugeKMH(bool OnOff);

    static int GetRacesWon();
    // A negative count is ignored and leaves the stored value.
    static void SetRacesWon(int count);
};
