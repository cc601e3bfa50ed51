/*
 * Looks up the DETAIL row's label and mode names in the language set at the moment of the call.
 */
#include "texts/detail_texts.h"

#include "texts/gui_tekst.h"

namespace {
int lang() { return GUITekst::language == 1 ? 1 : 0; }
}  // namespace

const char* const DetailTekst::detailSTR[2] = {"DETAIL", "DETALJI"};
const char* const DetailTekst::modeSTR[3][2] = {{"AUTO", "AUTO"}, {"HIGH", "VISOKI"}, {"LOW", "NISKI"}};

std::string DetailTekst::detail() { return detailSTR[lang()]; }
// A mode outside 0..2 falls back to row 0, so 3 reads as AUTO.
std::string DetailTekst::mode(int mode) { return modeSTR[mode >= 0 && mode < 3 ? mode : 0][lang()]; }
