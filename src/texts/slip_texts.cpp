/*
 * Maps an Id to a fixed text in the current language, read anew on each call. The returned pointer
 * refers to a string literal, so it stays valid after the language changes but keeps the old
 * wording.
 */
#include "texts/slip_texts.h"

#include "texts/gui_tekst.h"

namespace {
// English, Croatian; by Id. Short enough for the slip's cells at 800x480.
constexpr const char* kTexts[SlipTexts::Count][2] = {
    {"YOU", "TI"},
    {"RIVAL", "SUPARNIK"},
    {"R/T", "REAKCIJA"},
    {"60 FT", "60 FT"},
    {"330 FT", "330 FT"},
    {"1/8 MILE", "1/8 MILJE"},
    {"1/8 SPEED", "BRZINA 1/8"},
    {"1000 FT", "1000 FT"},
    {"ET", "VRIJEME"},
    {"TRAP", "CILJ"},
    {"R/T + ET", "UKUPNO"},
    {"MARGIN", "RAZLIKA"},
    {"SHIFTS", "MJENJANJE"},
    {"in band", "u pojasu"},
    {"NEW BEST", "NOVI REKORD"},
    {"BAD", "LOSE"},
    {"GOOD", "DOBRO"},
    {"PERFECT", "SAVRSENO"},
    {"RECORDS", "REKORDI"},
    {"CAR", "AUTO"},
    {"TRACK", "STAZA"},
    {"RACES", "UTRKE"},
    {"WINS", "POBJEDE"},
    {"No finished races yet", "Jos nema zavrsenih utrka"},
    {"rpm", "o/min"},
    {"LAST RACE", "ZADNJA UTRKA"},
};
}  // namespace

const char* SlipTexts::get(Id id) {
    // Count and anything outside the table give an empty string, never null.
    if (id < 0 || id >= Count) return "";
    return kTexts[id][GUITekst::language == 1 ? 1 : 0];
}
