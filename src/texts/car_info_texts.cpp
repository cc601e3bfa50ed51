/*
 * Answers each request from constant tables: names by car number, the other texts by the language
 * in force at the call.
 */
#include "texts/car_info_texts.h"

#include "texts/gui_tekst.h"

namespace {
int lang() { return GUITekst::language == 1 ? 1 : 0; }
}  // namespace

// Names of our own: no make or model of a real car.
const char* const CarInfoTekst::carNameSTR[11] = {"VELTRA GT", "KESTREL RT", "MARLIN Z",  "BRUMBY V8",
                                                  "SILVERWING", "PETRA R",   "ZEPHYR GT", "FURIA 12",
                                                  "TEMPEST TX", "KAZE SR",   "HOT ROD"};
const char* const CarInfoTekst::hpSTR[2] = {"HP", "KS"};
const char* const CarInfoTekst::winwithSTR[2] = {"WIN WITH", "POBIJEDI SA"};

// The bounds match the eleven entries of carNameSTR and must change with them; -1 or 11 gives an
// empty string.
std::string CarInfoTekst::carName(int carID) { return carID >= 0 && carID <= 10 ? carNameSTR[carID] : ""; }
std::string CarInfoTekst::hp() { return hpSTR[lang()]; }
std::string CarInfoTekst::winwith() { return winwithSTR[lang()]; }
