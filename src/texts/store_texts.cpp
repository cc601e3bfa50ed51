/*
 * Maps an Id for a saving problem to one line in the current language. The rows follow the order
 * of Id, so a new state needs its row at the same position.
 */
#include "texts/store_texts.h"

#include "texts/gui_tekst.h"

namespace {
// English, Croatian; by Id. One line in the showroom's free band at 800x480.
constexpr const char* kTexts[StoreTexts::Count][2] = {
    {"Progress not saved yet: the save file is in use", "Napredak još nije spremljen: datoteka je zauzeta"},
    {"Progress is not saved: the save file is read-only", "Napredak se ne sprema: datoteka je samo za čitanje"},
    {"Progress is not saved: the save file is from a newer version",
     "Napredak se ne sprema: datoteka je iz novije verzije"},
    {"Progress is not saved", "Napredak se ne sprema"},
    {"Progress not saved yet: the disk is full", "Napredak još nije spremljen: disk je pun"},
};
}  // namespace

const char* StoreTexts::get(Id id) {
    // An unknown state yields an empty string, not a null pointer.
    if (id < 0 || id >= Count) return "";
    return kTexts[id][GUITekst::language == 1 ? 1 : 0];
}
