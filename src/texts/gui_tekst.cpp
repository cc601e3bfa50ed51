/*
 * Holds the wording of the interface as constant pairs of strings and hands it out by the current
 * language. An accessor passes its own table to pick(), which reads `language` at that moment and
 * returns a fresh std::string. The long instruction and minimum requirement texts are single
 * strings per language instead, chosen by the same test in their own accessors. Nothing is cached
 * here, so a change of `language` shows at the next call, while a string a caller has kept stays
 * in the old one.
 */
#include "texts/gui_tekst.h"

// Constant-initialised, so the texts are there before any static constructor asks for them.
const char* const GUITekst::brindoracingSTR[2] = {"Brindo Zavivi", "Brindo Utrkivanje"};
// Both entries have to be given: a pair with one initialiser would still compile, but its second
// pointer would be null, and pick() cannot build a string from that.
const char* const GUITekst::tuneSTR[2] = {"UPGRADE", "NADOGRADI"};
const char* const GUITekst::raceSTR[2] = {"RACE", "UTRKA"};
const char* const GUITekst::loadingSTR[2] = {"loading...", "ucitavanje..."};
// Same words as settingsSTR below, but a separate table with its own accessor, so rewording one
// leaves the other as it was.
const char* const GUITekst::gamesettingsSTR[2] = {"SETTINGS", "POSTAVKE"};
const char* const GUITekst::gameinstructionsSTR[2] = {"INSTRUCTIONS", "UPUTE"};
const char* const GUITekst::leaderBoardSTR[2] = {"LEADERBOARD", "LJESTVICA"};
const char* const GUITekst::switchAccountSTR[2] = {"SWITCH ACCOUNT", "ODLOGIRAJ SE"};
const char* const GUITekst::saveLoadGameSTR[2] = {"SAVE/LOAD GAME", "SPREMI/UCITAJ IGRU"};
const char* const GUITekst::menumusicSTR[2] = {"MENU MUSIC", "MENI GLAZBA"};
const char* const GUITekst::enginesoundSTR[2] = {"ENGINE SOUND", "ZVUK MOTORA"};
const char* const GUITekst::gaugeSTR[2] = {"GAUGE", "KILOMETAR SAT"};
const char* const GUITekst::beepSTR[2] = {"BEEP", "ZVUK TIPKE"};
const char* const GUITekst::onSTR[2] = {"ON", "UKLJ."};
const char* const GUITekst::offSTR[2] = {"OFF", "ISKLJ."};
// The unit reads the same in both languages, yet it keeps two entries because pick() accepts only
// tables of two.
const char* const GUITekst::kmhSTR[2] = {"km/h", "km/h"};
const char* const GUITekst::miphSTR[2] = {"MPH", "mi/h"};
const char* const GUITekst::takeSTR[2] = {"TAKE", "UZMI"};
const char* const GUITekst::nextSTR[2] = {"NEXT", "SLJEDECI"};
const char* const GUITekst::previousSTR[2] = {"PREVIOUS", "PRIJASNJI"};
const char* const GUITekst::settingsSTR[2] = {"SETTINGS", "POSTAVKE"};
const char* const GUITekst::engineSTR[2] = {"ENGINE", "MOTOR"};
const char* const GUITekst::spoilerSTR[2] = {"SPOILER", "SPOLER"};
const char* const GUITekst::partsSTR[2] = {"PARTS", "DIJELOVI"};
const char* const GUITekst::paintSTR[2] = {"PAINT", "BOJA"};
const char* const GUITekst::backSTR[2] = {"BACK", "NAZAD"};
const char* const GUITekst::notavilableSTR[2] = {"not available for this car", "nije dostupno za ovaj auto"};
const char* const GUITekst::decalsSTR[2] = {"DECALS", "SLIKE"};
const char* const GUITekst::unlockednewcarSTR[2] = {"YOU HAVE UNLOCKED NEW CAR", "OTKLJUCAN JE NOVI AUTO"};
// The line break is part of the text, so whatever draws it needs room for two lines in either
// language.
const char* const GUITekst::needtoplaywithnewcarSTR[2] = {"NEED TO PLAY WITH NEW CAR\nTO UNLOCK ITEMS", "DA BI SE OTKLJUCALI DIJELOVI\nTREBA IGRATI SA NOVIM AUTOM"};
const char* const GUITekst::unlockedcolorsSTR[2] = {"YOU HAVE UNLOCKED CAR COLORS", "OTKLJUCANE BOJE AUTA"};
const char* const GUITekst::unlockeddecalsSTR[2] = {"YOU HAVE UNLOCKED CAR DECALS", "OTKLJUCANE NALJEPNICE AUTA"};
const char* const GUITekst::unlockedperformanceSTR[2] = {"YOU HAVE UNLOCKED PERFORMANCE PART", "OTKLJUCAN DIO ZA SNAGU AUTA"};
const char* const GUITekst::unlockedspoilerSTR[2] = {"YOU HAVE UNLOCKED SPOILER", "OKLJUCAN NOVI SPOJLER"};
const char* const GUITekst::unlockedengineSTR[2] = {"YOU HAVE UNLOCKED NEW ENGINE", "OKLJUCAN NOVI MOTOR"};
const char* const GUITekst::unlockedunknownSTR[2] = {"YOU HAVE UNLOCKED UNKNOWN", "OTKLJUCANO NEPOZNATO"};
const char* const GUITekst::gameoverSTR[2] = {"GAME OVER", "IGRA GOTOVA"};
const char* const GUITekst::okSTR[2] = {"OK", "UREDU"};
const char* const GUITekst::youlostTR[2] = {"YOU LOST", "IZGUBIO SI"};
// win_scr shows this after a loss when fewer parts are installed than unlocked and the next car is
// not owned.
const char* const GUITekst::youlosttryusingupgradesSTR[2] = {"YOU LOST\nTRY USING UNLOCKED UPGRADES", "IZGUBIO SI\nPROBAJ KORISTITI OTKLJUCANE DIJELOVE"};
// win_scr shows this after a loss when the player already owns the car numbered one above the one
// raced.
const char* const GUITekst::youlosttryusingupgengineSTR[2] = {"YOU LOST\nTRY USING NEW UNLOCKED CAR", "IZGUBIO SI\nPROBAJ KORISTITI OTKLJUCANI MOTOROM"};
const char* const GUITekst::racecanceledSTR[2] = {"RACE CANCELED", "UTRKA OTKAZANA"};
// Only the Croatian text is broken in two, so the result screen's button must hold two lines even
// though the English fits on one.
const char* const GUITekst::nextraceSTR[2] = {"NEXT RACE", "SLJEDECA\nUTRKA"};
const char* const GUITekst::showroomSTR[2] = {"SHOWROOM", "GARAZA"};
// The three shift texts begin with a line break, which leaves an empty first line and puts the
// words on the second and third. Keep it in all of them, or one verdict would sit higher than the
// others.
const char* const GUITekst::badshiftSTR[2] = {"\nBAD\nSHIFT", "\nLOSE\nMJENJANJE"};
const char* const GUITekst::goodshiftSTR[2] = {"\nGOOD\nSHIFT", "\nDOBRO\nMJENJANJE"};
const char* const GUITekst::perfectshiftSTR[2] = {"\nPERFECT\nSHIFT", "\nSAVRSENO\nMJENJANJE"};
// The leading space belongs to the text, so it can be joined straight to what precedes it: "3"
// followed by gear() reads "3 GEAR".
const char* const GUITekst::gearSTR[2] = {" GEAR", " BRZINA"};
const char* const GUITekst::youstartedearlierSTR[2] = {"YOU STARTED EARLIER", "KRENIO SI RANIJE"};
const char* const GUITekst::restartSTR[2] = {"RESTART", "PONOVO"};

// The adjacent literals are joined with nothing between them, so each break must be written as \n
// inside the quotes. This text makes six lines, counting the blank one.
const char* const GUITekst::instructiontext0STR =
    "EVERY RACE YOU WIN\nYOU UNLOCK ONE\nPERFORMANCE UPGRADE ITEM\n\nTO UNLOCK CAR YOU NEED\n"
    "TO WIN ALL ITEMS";
// One line longer than the English: seven with the blank one, so a layout sized for the English
// text alone would be too short.
const char* const GUITekst::instructiontext1STR =
    "ZA SVAKU UTRKU KOJU POBJEDIS\nOTKLJUCAS JEDAN DIO\nZA UNAPREDJIVANJE AUTA\n\n"
    "DA BI OTKLJUCAO AUTO\nTREBAS OTKLJUCATI SVE\nDIJELOVE";
const char* const GUITekst::minimumrequire0STR =
    "this device does not meet the minimum requirements";
const char* const GUITekst::minimumrequire1STR = "ovaj uredjaj ne zadovoljava minimalne zahtjeve";

// Taking a reference to an array of exactly two makes a table of another length a compile error.
// With `language` at 1, raceSTR gives "UTRKA"; at 0 or 5 it gives "RACE".
std::string GUITekst::pick(const char* const (&texts)[2]) {
    // Only 1 selects Croatian, so a stray value can never index outside a table.
    return texts[language == 1 ? 1 : 0];
}

// Each call builds a new string, so code that draws on every repaint does better to keep the
// result, as win_scr does with its headline and button texts.
std::string GUITekst::brindoracing() { return pick(brindoracingSTR); }
std::string GUITekst::tune() { return pick(tuneSTR); }
std::string GUITekst::race() { return pick(raceSTR); }
std::string GUITekst::loading() { return pick(loadingSTR); }
std::string GUITekst::gamesettings() { return pick(gamesettingsSTR); }
std::string GUITekst::gameinstructions() { return pick(gameinstructionsSTR); }
std::string GUITekst::leaderBoard() { return pick(leaderBoardSTR); }
std::string GUITekst::switchaccount() { return pick(switchAccountSTR); }
std::string GUITekst::saveloadgame() { return pick(saveLoadGameSTR); }
std::string GUITekst::menumusic() { return pick(menumusicSTR); }
std::string GUITekst::enginesound() { return pick(enginesoundSTR); }
std::string GUITekst::gauge() { return pick(gaugeSTR); }
std::string GUITekst::beep() { return pick(beepSTR); }
std::string GUITekst::on() { return pick(onSTR); }
std::string GUITekst::off() { return pick(offSTR); }
std::string GUITekst::kmh() { return pick(kmhSTR); }
// The accessor and its table are spelled differently here, as with notavailable(),
// unlockedcolor(), unlockedecals() and youlost(), so search for both spellings when changing a
// text.
std::string GUITekst::MPH() { return pick(miphSTR); }
std::string GUITekst::take() { return pick(takeSTR); }
std::string GUITekst::next() { return pick(nextSTR); }
std::string GUITekst::previous() { return pick(previousSTR); }
std::string GUITekst::settings() { return pick(settingsSTR); }
std::string GUITekst::engine() { return pick(engineSTR); }
std::string GUITekst::spoiler() { return pick(spoilerSTR); }
std::string GUITekst::parts() { return pick(partsSTR); }
std::string GUITekst::paint() { return pick(paintSTR); }
std::string GUITekst::back() { return pick(backSTR); }
std::string GUITekst::notavailable() { return pick(notavilableSTR); }
std::string GUITekst::decals() { return pick(decalsSTR); }
std::string GUITekst::unlockednewcar() { return pick(unlockednewcarSTR); }
std::string GUITekst::needtoplaywithnewcar() { return pick(needtoplaywithnewcarSTR); }
std::string GUITekst::unlockedcolor() { return pick(unlockedcolorsSTR); }
std::string GUITekst::unlockedecals() { return pick(unlockeddecalsSTR); }
std::string GUITekst::unlockedperformance() { return pick(unlockedperformanceSTR); }
std::string GUITekst::unlockedspoiler() { return pick(unlockedspoilerSTR); }
std::string GUITekst::unlockedengine() { return pick(unlockedengineSTR); }
std::string GUITekst::unlockedunknown() { return pick(unlockedunknownSTR); }
std::string GUITekst::gameover() { return pick(gameoverSTR); }
std::string GUITekst::ok() { return pick(okSTR); }
std::string GUITekst::youlost() { return pick(youlostTR); }
std::string GUITekst::youlosttryusingupgrades() { return pick(youlosttryusingupgradesSTR); }
std::string GUITekst::youlosttryusingupgengine() { return pick(youlosttryusingupgengineSTR); }
std::string GUITekst::racecanceled() { return pick(racecanceledSTR); }
std::string GUITekst::nextrace() { return pick(nextraceSTR); }
std::string GUITekst::showroom() { return pick(showroomSTR); }
std::string GUITekst::badshift() { return pick(badshiftSTR); }
std::string GUITekst::goodshift() { return pick(goodshiftSTR); }
std::string GUITekst::perfectshift() { return pick(perfectshiftSTR); }
std::string GUITekst::gear() { return pick(gearSTR); }
std::string GUITekst::youstartedearlier() { return pick(youstartedearlierSTR); }
std::string GUITekst::restart() { return pick(restartSTR); }

// The two versions are separate pointers rather than a pair, so pick() cannot serve them. The test
// must stay the same as the one there, or a stray `language` value would mix languages on one
// screen.
std::string GUITekst::instructionstext() {
    return language == 1 ? instructiontext1STR : instructiontext0STR;
}

// Follows the same rule as instructionstext(): 1 gives the Croatian text, and any other value the
// English.
std::string GUITekst::minimumrequirements() {
    return language == 1 ? minimumrequire1STR : minimumrequire0STR;
}
