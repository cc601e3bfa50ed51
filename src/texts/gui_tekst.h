#pragma once
// Every text the game shows, in English (language 0) and Croatian (language 1), one
// parameterless accessor per text returning the text of the current language. The table is
// constant (filled before any code runs); `language` is 0 until SetLanguage() runs, which
// the start-up screen does once. Croatian texts are plain ASCII, without diacritics.
#include <string>

class GUITekst {
public:
    // Current language: 0 English, 1 Croatian. Any other value reads as English.
    static inline int language = 0;

    // Sets `language` from the device's system language: Croatian for Serbo-Croatian and its
    // standard variants, English for everything else.
    static void SetLanguage();
    // The language index for a system language code ("hr", "sr_RS@latin", "bs-BA", ...):
    // 1 for "sh", "hr", "sr", "bs", "cnr" (Montenegrin) and "hbs", in any letter case and
    // with any region or script tail; 0 otherwise, the empty code included.
    static int LanguageForSystemLanguage(const std::string& code);

    static std::string brindoracing();
    static std::string tune();
    static std::string race();
    static std::string loading();
    static std::string gamesettings();
    static std::string gameinstructions();
    static std::string leaderBoard();
    static std::string switchaccount();
    static std::string saveloadgame();
    static std::string menumusic();
    static std::string enginesound();
    static std::string gauge();
    static std::string beep();
    static std::string on();
    static std::string off();
    static std::string kmh();
    static std::string MPH();
    static std::string take();
    static std::string next();
    static std::string previous();
    static std::string settings();
    static std::string engine();
    static std::string spoiler();
    static std::string parts();
    static std::string paint();
    static std::string back();
    static std::string notavailable();
    static std::string decals();
    static std::string unlockednewcar();
    static std::string needtoplaywithnewcar();
    static std::string unlockedcolor();
    static std::string unlockedecals();
    static std::string unlockedperformance();
    static std::string unlockedspoiler();
    static std::string unlockedengine();
    static std::string unlockedunknown();
    static std::string gameover();
    static std::string ok();
    static std::string youlost();
    static std::string youlosttryusingupgrades();
    static std::string youlosttryusingupgengine();
    static std::string racecanceled();
    static std::string nextrace();
    static std::string showroom();
    static std::string badshift();
    static std::string goodshift();
    static std::string perfectshift();
    static std::string gear();
    static std::string youstartedearlier();
    static std::string restart();
    static std::string instructionstext();
    static std::string minimumrequirements();

    // The tables, index 0 English, index 1 Croatian.
    static const char* const brindoracingSTR[2];
    static const char* const tuneSTR[2];
    static const char* const raceSTR[2];
    static const char* const loadingSTR[2];
    static const char* const gamesettingsSTR[2];
    static const char* const gameinstructionsSTR[2];
    static const char* const leaderBoardSTR[2];
    static const char* const switchAccountSTR[2];
    static const char* const saveLoadGameSTR[2];
    static const char* const menumusicSTR[2];
    static const char* const enginesoundSTR[2];
    static const char* const gaugeSTR[2];
    static const char* const beepSTR[2];
    static const char* const onSTR[2];
    static const char* const offSTR[2];
    static const char* const kmhSTR[2];
    static const char* const miphSTR[2];
    static const char* const takeSTR[2];
    static const char* const nextSTR[2];
    static const char* const previousSTR[2];
    static const char* const settingsSTR[2];
    static const char* const engineSTR[2];
    static const char* const spoilerSTR[2];
    static const char* const partsSTR[2];
    static const char* const paintSTR[2];
    static const char* const backSTR[2];
    static const char* const notavilableSTR[2];
    static const char* const decalsSTR[2];
    static const char* const unlockednewcarSTR[2];
    static const char* const needtoplaywithnewcarSTR[2];
    static const char* const unlockedcolorsSTR[2];
    static const char* const unlockeddecalsSTR[2];
    static const char* const unlockedperformanceSTR[2];
    static const char* const unlockedspoilerSTR[2];
    static const char* const unlockedengineSTR[2];
    static const char* const unlockedunknownSTR[2];
    static const char* const gameoverSTR[2];
    static const char* const okSTR[2];
    static const char* const youlostTR[2];
    static const char* const youlosttryusingupgradesSTR[2];
    static const char* const youlosttryusingupgengineSTR[2];
    static const char* const racecanceledSTR[2];
    static const char* const nextraceSTR[2];
    static const char* const showroomSTR[2];
    static const char* const badshiftSTR[2];
    static const char* const goodshiftSTR[2];
    static const char* const perfectshiftSTR[2];
    static const char* const gearSTR[2];
    static const char* const youstartedearlierSTR[2];
    static const char* const restartSTR[2];
    static const char* const instructiontext0STR;
    static const char* const instructiontext1STR;
    static const char* const minimumrequire0STR;
    static const char* const minimumrequire1STR;

private:
    static std::string pick(const char* const (&texts)[2]);
};
